# Cross build for Windows with the mingw-w64 posix-thread compilers.
# VEL_TARGET_ARCH picks the architecture: i686 (32-bit, the programs and their
# tests; the default) or x86_64 (the 64-bit stand-ins' configuration).
if(NOT VEL_TARGET_ARCH)
  set(VEL_TARGET_ARCH i686)
endif()
if(NOT VEL_TARGET_ARCH MATCHES "^(i686|x86_64)$")
  message(FATAL_ERROR "VEL_TARGET_ARCH is i686 or x86_64, not ${VEL_TARGET_ARCH}")
endif()
# The compiler checks read this file again in projects of their own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VEL_TARGET_ARCH)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${VEL_TARGET_ARCH})
set(TOOLCHAIN_PREFIX ${VEL_TARGET_ARCH}-w64-mingw32)

set(CMAKE_C_COMPILER   ${TOOLCHAIN_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOOLCHAIN_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER  ${TOOLCHAIN_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

if(VEL_TARGET_ARCH STREQUAL "i686")
  # Test programs run under Wine through our wrapper (prefix inside the build tree).
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
endif()
