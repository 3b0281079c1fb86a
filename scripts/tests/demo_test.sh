#!/usr/bin/env bash
# The README's two commands as a user runs them, in a copy of the build's
# programs and package:
#  - the demo (scripts/demo.sh), driven through its windows by panel_tests'
#    TrayDemo.DemoSessionMoveSliderAndSave (a slider moved, a Save);
#  - beside it, a second demo start, which must leave the first running, and
#    a test program in the test suite's own session and prefix (the effect
#    switcher's end-to-end test, with a user's LastEffect.ini planted in
#    that prefix): the demo runs on with its files as they were, and the
#    planted file is kept;
#  - TrayDemo.DemoSessionPluginAndClose (the effect switcher from the Plugin
#    menu, which must show its skin, and Close): the demo ends, its
#    LastProfile.ini holds the session's slider, the Save's file is kept in
#    the demo's installation, and the package beside the programs passes the
#    test command's package check (assets_check);
#  - the demo again, with Ctrl+C right after the service started the panel:
#    the panel ends through its exit and writes LastProfile.ini.
#   demo_test.sh BUILD-DIR [PYTHON]   (PYTHON: the one the package check runs with)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
python=${2:-/usr/bin/python3}
work=$(mktemp -d "$build/demo-test.XXXXXX")
copy="$work/build"
source "$root/scripts/session.sh"
suiteprefix=$(vel_test_prefix "$copy")
export WINEPREFIX="$copy/wineprefix" WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
demo=""
cleanup() {
  if [ -n "$demo" ] && kill -0 "$demo" 2>/dev/null; then
    kill -TERM "$demo" 2>/dev/null || true  # the demo asks the panel to close, then stops Wine
    for _ in $(seq 1 300); do kill -0 "$demo" 2>/dev/null || break; sleep 0.1; done
  fi
  for p in "$WINEPREFIX" "$suiteprefix"; do
    WINEPREFIX=$p wineserver -k >/dev/null 2>&1 || true
    WINEPREFIX=$p wineserver -w >/dev/null 2>&1 || true
  done
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fails=0
fail() { echo "FAIL: $1"; fails=$((fails + 1)); }
winpath() { local p="Z:$1"; echo "${p//\//\\}"; }
# The per-user folder of the panel and the effect switcher in a prefix.
userfolder() { echo "$1/drive_c/users/$(id -un)/AppData/Roaming/NRX 47xx Audio"; }
# A profile's first equaliser preset, the demo's current one ("S1=...").
preset1() { sed -n '/^\[EQ\]/,/^\[/{/^S1=/p}' "$1" 2>/dev/null | tr -d '\r'; }
# Every file of the folders with its checksum.
fingerprint() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 md5sum); }

# The programs and the package, without the test programs and their debug
# information; the prefixes from the suite's template when there is one.
mkdir -p "$copy/bin"
for f in "$build/bin"/*; do
  case "${f##*/}" in *_tests.exe | *.debug) continue ;; esac
  cp -R "$f" "$copy/bin/"
done
template="$build/prefixes/template-win32"
if [ -f "$template/.vel-template" ]; then
  for p in "$WINEPREFIX" "$suiteprefix"; do
    cp -a --reflink=auto "$template" "$p"
    rm -f "$p/.vel-template"
  done
fi

# Starts the demo in the background (output to $1); returns once the line
# $2 is in its output, or the demo has ended.
start_demo() {
  VEL_DEMO_INNER=1 setsid bash "$root/scripts/demo.sh" "$copy" >"$1" 2>&1 </dev/null &
  demo=$!
  for _ in $(seq 1 1200); do
    grep -q "$2" "$1" && return 0
    kill -0 "$demo" 2>/dev/null || break
    sleep 0.05
  done
  echo "FAIL: the demo did not start the panel"
  cat "$1"
  exit 1
}
# Waits for the demo's end after $1; fails when it still runs or ended with
# another exit code than $2.
demo_ended() {
  for _ in $(seq 1 600); do kill -0 "$demo" 2>/dev/null || break; sleep 0.1; done
  local status=0
  if kill -0 "$demo" 2>/dev/null; then
    fail "the demo still runs after $1"
  else
    wait "$demo" || status=$?
    demo=""
    [ $status -eq "$2" ] || fail "the demo ended with $status after $1"
  fi
}
demo_step() {
  local rc=0
  VEL_DEMO_PACKAGE=$(winpath "$copy/demo-package") VEL_DEMO_SAVE=$(winpath "$work/saved.ini") \
    wine "$build/bin/panel_tests.exe" --gtest_filter="TrayDemo.$1" || rc=$?
  [ $rc -eq 0 ] || fail "$1 (panel_tests exit code $rc)"
}

start_demo "$work/demo.txt" '^== its debug output'
demo_step DemoSessionMoveSliderAndSave
userdir=$(userfolder "$WINEPREFIX")
fingerprint "$copy/demo-package" >"$work/files.before"
fingerprint "$userdir" >>"$work/files.before"

# A second demo of the build says that one runs and stops (a second demo that
# runs instead is asked to close after a minute, as Ctrl+C does).
second=0
VEL_DEMO_INNER=1 timeout -s TERM 60 bash "$root/scripts/demo.sh" "$copy" >"$work/second.txt" 2>&1 </dev/null ||
  second=$?
[ $second -ne 0 ] && grep -q "in use by a run that has not ended" "$work/second.txt" ||
  fail "a second demo start did not stop (exit code $second): $(cat "$work/second.txt")"
kill -0 "$demo" 2>/dev/null || fail "a second demo start ended the first"

# The test suite's session beside the demo, with a test that starts programs
# through the service and keeps a per-user file.
suiteuser=$(userfolder "$suiteprefix")
mkdir -p "$suiteuser"
printf '[AudioEffect]\r\nMode=3\r\n' >"$suiteuser/LastEffect.ini"
cp "$suiteuser/LastEffect.ini" "$work/LastEffect.planted"
rc=0
(
  export WINEPREFIX=$suiteprefix
  trap session_stop EXIT
  session_start "$work" >/dev/null
  cd "$build/bin"
  VEL_BIN_DIR=$PWD wine effect_tests.exe --gtest_filter='SwitcherEndToEnd.*' >"$work/suite.txt" 2>&1
) || rc=$?
[ $rc -eq 0 ] || { fail "the effect switcher's end-to-end test in the suite's session (exit code $rc)"; cat "$work/suite.txt"; }
cmp -s "$work/LastEffect.planted" "$suiteuser/LastEffect.ini" ||
  fail "the test changed the LastEffect.ini of the user of the prefix it runs in"
kill -0 "$demo" 2>/dev/null || fail "the test suite's session ended the demo"
# That session ran in a subshell of this script, as one started by hand does
# (docs/testing.md): now that it has ended, its prefix is free for the suite.
claim=0
(WINEPREFIX=$suiteprefix bash -c 'source "$1/scripts/session.sh"; vel_claim_prefix' _ "$root" 2>"$work/claim.txt") || claim=$?
[ $claim -eq 0 ] || fail "a session that has ended still holds the suite's prefix: $(cat "$work/claim.txt")"
fingerprint "$copy/demo-package" >"$work/files.after"
fingerprint "$userdir" >>"$work/files.after"
diff "$work/files.before" "$work/files.after" >"$work/files.diff" ||
  fail "the demo's files changed beside it: $(cat "$work/files.diff")"

demo_step DemoSessionPluginAndClose
demo_ended "the panel's Close" 0

"$python" "$root/assets/check_package.py" "$copy/bin" >"$work/check.txt" 2>&1 || {
  fail "the package check after the demo"
  cat "$work/check.txt"
}
grep -qiF "Path=$(winpath "$work/saved.ini")" "$copy/demo-package/AudioConfig.cfg" 2>/dev/null ||
  fail "the Save's file is not kept in the demo's AudioConfig.cfg"
saved=$(preset1 "$work/saved.ini")
[ -n "$saved" ] && [ "$saved" != "$(preset1 "$copy/demo-package/DefaultProfile.ini")" ] ||
  fail "the Save does not hold the moved slider: $saved"
[ "$(preset1 "$userdir/LastProfile.ini")" = "$saved" ] ||
  fail "LastProfile.ini does not hold the session's equaliser: $(preset1 "$userdir/LastProfile.ini")"

# Ctrl+C (the terminal's demo.sh sends the inner run TERM) right after the
# service started the panel, before its window exists.
rm -f "$userdir/LastProfile.ini"
start_demo "$work/demo-interrupted.txt" '^== the service started'
kill -TERM "$demo"
demo_ended "Ctrl+C" 130
! grep -q 'did not end within' "$work/demo-interrupted.txt" || fail "Ctrl+C did not end the panel"
[ -s "$userdir/LastProfile.ini" ] || fail "Ctrl+C during the start: no LastProfile.ini"

if [ $fails -ne 0 ]; then
  echo "== the demo's output"
  cat "$work/demo.txt"
  echo "== the interrupted demo's output"
  cat "$work/demo-interrupted.txt" 2>/dev/null || true
  exit 1
fi
echo "demo: all checks passed"
