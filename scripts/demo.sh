#!/usr/bin/env bash
# Installs what is missing, builds, and starts the control panel under Wine
# on the sample package. Runs until the panel is closed (or Ctrl+C).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$build"
export WINEPREFIX="$build/wineprefix" WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
source "$root/scripts/session.sh"
session_start "$build"
trap session_stop EXIT
demo="$build/bin/velpanel-demo.exe"
[ -f "$demo" ] || demo="$build/bin/velpanel.exe"
# Our stand-in vendor library appends every call it receives to this file.
journal="$build/vendorlib-journal.txt"
export VEL_VENDORLIB_JOURNAL="Z:$(printf '%s' "$journal" | tr / '\\')"
echo "Vendor library calls are journalled to $journal"
# The demo's emulated 47xx device appends every device call to this file.
devjournal="$build/emudevice-journal.txt"
export VEL_EMUDEVICE_JOURNAL="Z:$(printf '%s' "$devjournal" | tr / '\\')"
echo "Device calls are journalled to $devjournal"
echo "Starting $(basename "$demo") on DISPLAY=$DISPLAY"
wine "$demo" -servicestart
