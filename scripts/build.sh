#!/usr/bin/env bash
# Configures (once) and builds the three programs, the stand-ins, the sample
# package and the test programs into the build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
launcher=()
# A compiler cache, where the machine has one, serves every checkout.
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")} CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
toolchain=$root/cmake/toolchain-mingw.cmake
# A build folder configured with another toolchain file is configured afresh
# (its compiled objects stay; the compiler cache serves them again).
if [ -f "$build/CMakeCache.txt" ] &&
  [ "$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$build/CMakeCache.txt")" != "$toolchain" ]; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles" "$build/build.ninja" "$build/x64/CMakeCache.txt" \
    "$build/x64/CMakeFiles"
fi
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja "${launcher[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVEL_TARGET_ARCH=i686 >/dev/null
fi
cmake --build "$build" -- -k 0 ${VEL_BUILD_JOBS:+-j $VEL_BUILD_JOBS}
