#!/usr/bin/env bash
# Builds everything and runs the whole test suite under Wine.
#   scripts/run-tests.sh [build-dir] [extra ctest arguments]
# Starts its own Xvfb and wineserver (prefix inside the build tree) and stops
# them at the end, whatever the outcome.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[ $# -gt 0 ] && shift
mkdir -p "$build"
build=$(cd "$build" && pwd)

"$root/scripts/build.sh" "$build"

export WINEPREFIX="$build/wineprefix"
export WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

source "$root/scripts/session.sh"
trap session_stop EXIT
trap 'exit 130' INT TERM
session_start "$build"

cd "$build"
ctest --output-on-failure -j "${VEL_TEST_JOBS:-4}" "$@"
