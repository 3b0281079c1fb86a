# vel_kelvad_driver(<target> <output folder>): the filter-driver stand-in
# Kelvad.sys for the configuration's architecture, a native-subsystem image
# that imports only from ntoskrnl.exe. Used by the 32-bit build and by the
# 64-bit configuration of the stand-ins.
set(VEL_KELVAD_SOURCE ${CMAKE_CURRENT_LIST_DIR}/Kelvad.c)

function(vel_kelvad_driver target outdir)
  add_executable(${target} ${VEL_KELVAD_SOURCE})
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(entry DriverEntry)
  else()
    set(entry _DriverEntry@8) # __stdcall, decorated
  endif()
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME Kelvad SUFFIX .sys LINKER_LANGUAGE C
    RUNTIME_OUTPUT_DIRECTORY ${outdir})
  # No C runtime, no stack protector, and no SSE registers in kernel code.
  target_compile_options(${target} PRIVATE -ffreestanding -fno-stack-protector -mgeneral-regs-only)
  target_link_options(${target} PRIVATE -nostdlib -nostartfiles -Wl,--subsystem,native
                      -Wl,--entry,${entry} -Wl,--dynamicbase)
  target_link_libraries(${target} PRIVATE ntoskrnl gcc)
endfunction()
