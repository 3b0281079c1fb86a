# Shared build helpers.
#
# Layout rule for every source folder: *.cpp files form the folder's library,
# except *_test.cpp (the folder's test program) and *_main.cpp (program entries,
# listed by the folder's own CMakeLists).

set(VEL_WIN_LIBS setupapi hid cfgmgr32 advapi32 shell32 shlwapi ole32 oleaut32 uuid
    user32 gdi32 comdlg32 comctl32 winmm dsound version msimg32 kernel32)

# vel_folder_sources(<var> [folder]) - the library sources of a folder.
function(vel_folder_sources var)
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARGC GREATER 1)
    set(dir ${ARGV1})
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  list(FILTER srcs EXCLUDE REGEX "_test\\.cpp$")
  list(FILTER srcs EXCLUDE REGEX "_main\\.cpp$")
  set(${var} ${srcs} PARENT_SCOPE)
endfunction()

# vel_folder_tests(<var> [folder]) - the test sources of a folder.
function(vel_folder_tests var)
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARGC GREATER 1)
    set(dir ${ARGV1})
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  set(${var} ${srcs} PARENT_SCOPE)
endfunction()

# vel_add_test_program(NAME <name> SOURCES ... LIBS ... [TIMEOUT s])
# One GoogleTest program, run by ctest under Wine as one test.
function(vel_add_test_program)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_SOURCES)
    return()
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  add_executable(${T_NAME} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/support/testing/test_main.cpp)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} vel_testing GTest::gmock GTest::gtest ${VEL_WIN_LIBS})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_brief=1)
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "VEL_BIN_DIR=${CMAKE_BINARY_DIR}/bin;VEL_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# vel_version_resource(<target> <file description> <internal name>)
function(vel_version_resource target desc name)
  set(VEL_FILE_DESCRIPTION "${desc}")
  set(VEL_INTERNAL_NAME "${name}")
  set(VEL_VERSION_COMMA "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  set(VEL_VERSION_TEXT "${PROJECT_VERSION}.0")
  set(VEL_MANIFEST_LINE "")
  if(ARGC GREATER 3)
    set(VEL_MANIFEST_LINE "1 24 \"${ARGV3}\"")
  endif()
  configure_file(${CMAKE_SOURCE_DIR}/cmake/version.rc.in
                 ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
endfunction()

# vel_separate_debug_info(<target>) - moves the program's debug information
# into <program>.debug beside it, named in the program by a debug link for
# the debuggers. The loader reads every section of a program at its start,
# the DWARF ones too (twenty times the code of the control panel), so a
# program that keeps them starts markedly slower.
function(vel_separate_debug_info target)
  set(program $<TARGET_FILE:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${program} ${program}.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=${program}.debug ${program}
    VERBATIM)
endfunction()

# vel_lazy_imports(<target> <dll>...) - the target binds these DLLs on first
# use instead of at its load, through delay-load import libraries made from
# cmake/lazyload/<dll>.def (the functions our programs call); an argument
# that ends in .def names such a file elsewhere (the tests' probes). They
# come before the platform's import libraries on the link line, so they win.
# Every such target links the delay-load hooks of support/delayload: the DLLs
# are loaded from the system folder only, and one that cannot be bound is
# logged and shown before the program ends.
# The linker drops the code of an import member that is reached only through
# its __imp_ pointer (for a plain import that code is a bare jump); a
# delay-load member's code binds the function, so a generated source refers
# to each one once.
set(VEL_LAZYLOAD_DEF_DIR ${CMAKE_CURRENT_LIST_DIR}/lazyload)
function(vel_lazy_imports target)
  # The .def files and the references below spell 32-bit x86 symbol names: a
  # leading underscore and the stdcall suffix @<bytes>. Other targets name
  # their symbols otherwise, and the stubs would not link or bind.
  if(NOT CMAKE_SIZEOF_VOID_P EQUAL 4 OR NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$")
    message(FATAL_ERROR "vel_lazy_imports(${target}): the delay-load import libraries (cmake/lazyload/*.def) "
                        "and the references that keep their stubs use 32-bit x86 symbol names (a leading "
                        "underscore, @<bytes> of stdcall); this configuration targets ${CMAKE_SYSTEM_PROCESSOR} "
                        "with ${CMAKE_SIZEOF_VOID_P}-byte pointers. Import these DLLs at load time there.")
  endif()
  set(def_dir ${VEL_LAZYLOAD_DEF_DIR})
  find_program(VEL_DLLTOOL NAMES ${TOOLCHAIN_PREFIX}-dlltool i686-w64-mingw32-dlltool REQUIRED)
  set(libs "")
  set(refs "// Generated by vel_lazy_imports: keeps ${target}'s delay-load stubs.\n")
  foreach(dll IN LISTS ARGN)
    set(def ${def_dir}/${dll}.def)
    if(dll MATCHES "\\.def$")
      set(def ${dll})
      get_filename_component(dll ${dll} NAME_WE)
    endif()
    set(lib ${CMAKE_CURRENT_BINARY_DIR}/${target}_lazy/lib${dll}.a)
    add_custom_command(OUTPUT ${lib} COMMAND ${VEL_DLLTOOL} -k --input-def ${def} --output-delaylib ${lib}
                       DEPENDS ${def} VERBATIM)
    list(APPEND libs ${lib})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def})
    file(STRINGS ${def} exports REGEX "^  [A-Za-z_].*@[0-9]+$")
    foreach(export IN LISTS exports)
      string(STRIP "${export}" export)
      string(APPEND refs "__asm__(\".section .rdata,\\\"dr\\\"\\n\\t.long _${export}\");\n")
    endforeach()
  endforeach()
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${target}_lazy)
  set(refs_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_lazy/refs.c)
  file(CONFIGURE OUTPUT ${refs_file} CONTENT "${refs}")
  add_custom_target(${target}_lazy_imports DEPENDS ${libs})
  add_dependencies(${target} ${target}_lazy_imports)
  target_sources(${target} PRIVATE ${refs_file})
  target_link_libraries(${target} PRIVATE ${libs} vel_delayload_hook velsupport)
endfunction()

# vel_folder_library(<name> <sources...>) - a static library of a folder; a
# folder that has no sources yet still gives a (empty) library to link.
function(vel_folder_library name)
  set(srcs ${ARGN})
  if(NOT srcs)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    if(NOT EXISTS ${stub})
      file(WRITE ${stub} "// ${name} has no sources yet\n")
    endif()
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs})
endfunction()

# vel_add_fresh_prefix_test(NAME <name> KIND win32|wow64 [JUST_MADE] COMMAND <program> [args...] [TIMEOUT s])
# An end-to-end scenario as one ctest entry: <program> (a target, or a path)
# runs under wine in a fresh copy of a prefix template of that kind, with a
# wineserver of its own (scripts/fresh-prefix). The templates are made once
# per ctest run by the test prefix_templates, which every scenario requires,
# and removed after the last scenario by prefix_templates_removed. JUST_MADE:
# the prefix is made for the scenario with wineboot -i instead, and the
# scenario starts while its server is still settling.
function(vel_add_fresh_prefix_test)
  cmake_parse_arguments(T "JUST_MADE" "NAME;KIND;TIMEOUT" "COMMAND" ${ARGN})
  set(just_made "")
  if(T_JUST_MADE)
    set(just_made --just-made)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  get_property(have_templates GLOBAL PROPERTY VEL_PREFIX_TEMPLATES_TEST)
  if(NOT have_templates)
    set_property(GLOBAL PROPERTY VEL_PREFIX_TEMPLATES_TEST ON)
    add_test(NAME prefix_templates
             COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/fresh-prefix --templates --build ${CMAKE_BINARY_DIR})
    set_tests_properties(prefix_templates PROPERTIES FIXTURES_SETUP vel_prefix_templates TIMEOUT 600)
    add_test(NAME prefix_templates_removed
             COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/fresh-prefix --remove-templates --build ${CMAKE_BINARY_DIR})
    set_tests_properties(prefix_templates_removed PROPERTIES FIXTURES_CLEANUP vel_prefix_templates TIMEOUT 120)
  endif()
  list(POP_FRONT T_COMMAND program)
  if(TARGET ${program})
    set(program $<TARGET_FILE:${program}>)
  endif()
  add_test(NAME ${T_NAME}
           COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/fresh-prefix --build ${CMAKE_BINARY_DIR}
                   --kind ${T_KIND} --name ${T_NAME} ${just_made} -- wine ${program} ${T_COMMAND})
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT}
    FIXTURES_REQUIRED vel_prefix_templates
    ENVIRONMENT "VEL_BIN_DIR=${CMAKE_BINARY_DIR}/bin;VEL_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
