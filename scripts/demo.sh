#!/usr/bin/env bash
# Installs what is missing, builds, and starts the control panel under Wine
# the way a user's click does: velpanel.exe without a switch asks the
# background service to start it again with -servicestart. The panel runs from
# an installation of its own, build/demo-package, laid out as the installer
# lays one out and made afresh from the build at every start: the panel writes
# beside itself (a Save keeps its folder in AudioConfig.cfg), and the build's
# package stays as generated. The service is our stand-in Quorlane, registered
# in the build's Wine prefix together with the command lines that the
# installer would store for it, naming the programs of that installation.
# The debug output of both runs is shown. Runs until the panel ends (its tray
# menu's Close); Ctrl+C asks the panel to close with WM_NRX47xxAPP_EXIT, as
# the installer does, and stops Wine once it has ended. While a demo of the
# build runs, a second one says so and stops, leaving the first as it is.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
mkdir -p "$build"
build=$(cd "$build" && pwd)
if [ -z "${VEL_DEMO_INNER:-}" ]; then
  bash "$root/scripts/install-deps.sh"
  bash "$root/scripts/build.sh" "$build"
  # The demo runs in a session of its own, where the terminal's Ctrl+C
  # reaches neither Wine nor the display: here Ctrl+C becomes the request to
  # the panel to close, and the demo stops Wine once it has ended.
  VEL_DEMO_INNER=1 setsid bash "$0" "$build" &
  inner=$!
  trap 'kill -TERM "$inner" 2>/dev/null || true' INT TERM
  status=0
  while kill -0 "$inner" 2>/dev/null; do
    wait "$inner" && status=0 || status=$?
  done
  exit "$status"
fi
export WINEPREFIX="$build/wineprefix" WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Our stand-in vendor library appends every call it receives to this file.
journal="$build/vendorlib-journal.txt"
export VEL_VENDORLIB_JOURNAL="Z:${journal//\//\\}"
echo "Vendor library calls are journalled to $journal"
# The demo's emulated 47xx device appends every device call to this file.
devjournal="$build/emudevice-journal.txt"
export VEL_EMUDEVICE_JOURNAL="Z:${devjournal//\//\\}"
echo "Device calls are journalled to $devjournal"
source "$root/scripts/session.sh"
trap session_stop EXIT
trap 'exit 130' INT TERM
session_start "$build"
# The service starts the programs with the user's registered environment, as
# the service manager read it when it started: name the journal files there,
# then start the session again.
envfile="$build/demo-environment.reg"
{
  echo 'REGEDIT4'
  echo
  echo '[HKEY_CURRENT_USER\Environment]'
  echo "\"VEL_VENDORLIB_JOURNAL\"=\"${VEL_VENDORLIB_JOURNAL//\\/\\\\}\""
  echo "\"VEL_EMUDEVICE_JOURNAL\"=\"${VEL_EMUDEVICE_JOURNAL//\\/\\\\}\""
} >"$envfile"
wine regedit /S "Z:${envfile//\//\\}"
session_stop
session_start "$build"

bin="$build/bin"
panel=velpanel.exe
[ -f "$bin/velpanel-demo.exe" ] && panel=velpanel-demo.exe
servicelog="$build/Quorlane-demo.log"
rm -f "$servicelog"

# The demo's installation, as the installer makes it from the setup package:
# the panel with the skin and language trees, AudioConfig.cfg, the icon, the
# sound and the vendor library beside it, and the plug-in tree with the
# effect switcher and the voice-effect program in their folders (the effect
# switcher's AudioEffect.cfg and skin come with the tree). DefaultProfile.ini
# is what the demo panel seeds the user's folder from, as the installer does.
package="$build/demo-package"
rm -rf "$package"
mkdir -p "$package"
cp -R "$bin/Skin" "$bin/Language" "$bin/Plugin" "$package/"
cp "$bin/$panel" "$bin/AudioConfig.cfg" "$bin/AudioPanel.ico" "$bin/bee.wav" \
  "$bin/DLLNX_UsbAudio47xx_x32.dll" "$bin/DefaultProfile.ini" "$package/"
cp "$bin/veleffect.exe" "$package/Plugin/veleffect/"
cp "$bin/velvoice.exe" "$package/Plugin/velvoice/"
winpackage="Z:${package//\//\\}"

demo_stop() {
  wine "$bin/Quorlane.exe" /Unregister >/dev/null 2>&1 || true
  session_stop
}
trap demo_stop EXIT

# The service and the command lines it starts the programs with.
wine "$bin/Quorlane.exe" /Service --log "Z:${servicelog//\//\\}"
reg_line() { # program (in the installation) switch -> .reg data: "\"path\" switch"
  local path="$winpackage\\$1"
  printf '"\\"%s\\" %s"' "${path//\\/\\\\}" "$2"
}
regfile="$build/demo-service.reg"
{
  echo 'REGEDIT4'
  echo
  echo '[HKEY_LOCAL_MACHINE\SOFTWARE\NRX 47xx Software]'
  for v in UserPrivilegeExecution_C0 AdminPrivilegeExecution_C1 SystemPrivilegeExecution_C2; do
    echo "\"$v\"=$(reg_line "$panel" -servicestart)"
  done
  for v in SystemPrivilegeExecutionOnBoot_C3 AdminPrivilegeExecutionOnBoot_C4; do
    echo "\"$v\"=$(reg_line "$panel" -serviceboot)"
  done
  for v in UserPrivilegeExecution_B0 AdminPrivilegeExecution_B1 SystemPrivilegeExecution_B2; do
    echo "\"$v\"=$(reg_line 'Plugin\veleffect\veleffect.exe' -servicestart)"
  done
  for v in SystemPrivilegeExecutionOnBoot_B3 AdminPrivilegeExecutionOnBoot_B4; do
    echo "\"$v\"=$(reg_line 'Plugin\veleffect\veleffect.exe' -serviceboot)"
  done
} >"$regfile"
wine regedit /S "Z:${regfile//\//\\}"
wine sc start Quorlane >/dev/null

# From the hand-off on, the service may start the panel at any moment: a
# Ctrl+C is kept until the panel is known, and then asks it to close.
stop_asked=""
trap 'stop_asked=1' INT TERM
echo "== $panel (no switch): hands the start to the service"
wine "$bin/debugcatch.exe" --dismiss-boxes "$package/$panel"

pid=""
for _ in $(seq 1 100); do
  pid=$(sed -n 's/^start \([0-9]*\) .*/\1/p' "$servicelog" 2>/dev/null | tail -n 1)
  [ -n "$pid" ] && break
  sleep 0.1
done
if [ -z "$pid" ]; then
  echo "The service did not start the panel; its log:" >&2
  cat "$servicelog" >&2 || true
  exit 1
fi
echo "== the service started $(sed -n 's/^start [0-9]* [^ ]* //p' "$servicelog" | tail -n 1) (DISPLAY=$DISPLAY)"
echo "== its debug output until it ends (tray menu > Close, or Ctrl+C here):"
wine "$bin/debugcatch.exe" --attach "$pid" &
catcher=$!
close_panel() {
  trap - INT TERM
  echo "== asking the panel to close (WM_NRX47xxAPP_EXIT)"
  # The request reaches only a window that exists: early in the panel's start
  # there is none yet, so it is sent again until the panel has ended.
  local until=$((SECONDS + 15))
  while kill -0 "$catcher" 2>/dev/null && [ $SECONDS -lt $until ]; do
    wine "$bin/velbroadcast.exe" WM_NRX47xxAPP_EXIT || true
    for _ in $(seq 1 5); do
      kill -0 "$catcher" 2>/dev/null || break
      sleep 0.1
    done
  done
  if kill -0 "$catcher" 2>/dev/null; then
    echo "The panel did not end within 15 s; stopping Wine." >&2
    kill "$catcher" 2>/dev/null || true
  fi
  exit 130
}
trap close_panel INT TERM
[ -z "$stop_asked" ] || close_panel
wait "$catcher" || true
