#!/usr/bin/env bash
# Runs the test suite and keeps the documentation's screenshots: every test
# that shows a finished page or window writes its capture to docs/screenshots/.
#   scripts/screenshots.sh [build-dir] [extra ctest arguments]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$root/docs/screenshots"
shots="$root/docs/screenshots"
export VEL_SCREENSHOT_DIR="Z:${shots//\//\\}"
exec bash "$root/scripts/run-tests.sh" "$@"
