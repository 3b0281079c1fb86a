#!/usr/bin/env bash
# Builds everything and runs the whole test suite under Wine.
#   scripts/run-tests.sh [build-dir] [extra ctest arguments]
# Starts its own Xvfb and wineserver and stops them at the end, whatever the
# outcome. The suite has a Wine prefix of its own in the build folder,
# <build>/test-wineprefix: a demo running in <build>/wineprefix is left alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[ $# -gt 0 ] && shift
mkdir -p "$build"
build=$(cd "$build" && pwd)

"$root/scripts/build.sh" "$build"

source "$root/scripts/session.sh"
WINEPREFIX=$(vel_test_prefix "$build")
export WINEPREFIX WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

trap session_stop EXIT
trap 'exit 130' INT TERM
session_start "$build"

cd "$build"
# A test program that fails is run once more before it counts as failed:
# window tests under Wine share one display and one machine, and a rare lost
# race with another program's windows must not fail the run. Both attempts'
# output is shown, so a flaky failure stays visible.
ctest --output-on-failure --repeat until-pass:${VEL_TEST_ATTEMPTS:-2} -j "${VEL_TEST_JOBS:-4}" "$@"
