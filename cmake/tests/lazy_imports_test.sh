#!/usr/bin/env bash
# vel_lazy_imports writes 32-bit x86 symbol names: configured for another
# target, it stops the configuration with an error that says so, instead of
# making import libraries whose stubs the link cannot use.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if cmake -S "$root/cmake/tests/lazy_imports" -B "$work/x86_64" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw.cmake" -DVEL_TARGET_ARCH=x86_64 >"$work/out" 2>&1; then
  echo "FAIL: configured for x86_64"
  cat "$work/out"
  exit 1
fi
# CMake wraps the message's lines.
if ! tr -s ' \n' ' ' <"$work/out" | grep -q "vel_lazy_imports(probe): .*32-bit x86 symbol names"; then
  echo "FAIL: not the error of vel_lazy_imports"
  cat "$work/out"
  exit 1
fi
echo "ok: the x86_64 configuration stops at vel_lazy_imports"
