#!/usr/bin/env bash
# The README's order: the demo (scripts/demo.sh) with a Save and a Close, then
# the test command's package check (assets_check), which must pass. The demo
# runs on a copy of the build's programs and package, with a Wine prefix of
# its own; panel_tests' TrayDemo.DemoSessionSavePluginAndClose drives it
# through its windows: a Save, the effect switcher from the Plugin menu (which
# must show its skin), and Close. Afterwards the package beside the programs
# is as generated, and the Save's file is kept in the demo's installation.
#   demo_test.sh BUILD-DIR [PYTHON]   (PYTHON: the one the package check runs with)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
python=${2:-/usr/bin/python3}
work=$(mktemp -d "$build/demo-test.XXXXXX")
copy="$work/build"
export WINEPREFIX="$copy/wineprefix" WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
demo=""
cleanup() {
  if [ -n "$demo" ] && kill -0 "$demo" 2>/dev/null; then
    kill -TERM "$demo" 2>/dev/null || true  # the demo asks the panel to close, then stops Wine
    for _ in $(seq 1 300); do kill -0 "$demo" 2>/dev/null || break; sleep 0.1; done
  fi
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fails=0
fail() { echo "FAIL: $1"; fails=$((fails + 1)); }

# The programs and the package, without the test programs and their debug
# information; the prefix from the suite's template when there is one.
mkdir -p "$copy/bin"
for f in "$build/bin"/*; do
  case "${f##*/}" in *_tests.exe | *.debug) continue ;; esac
  cp -R "$f" "$copy/bin/"
done
template="$build/prefixes/template-win32"
if [ -f "$template/.vel-template" ]; then
  cp -a --reflink=auto "$template" "$WINEPREFIX"
  rm -f "$WINEPREFIX/.vel-template"
fi

VEL_DEMO_INNER=1 setsid bash "$root/scripts/demo.sh" "$copy" >"$work/demo.txt" 2>&1 </dev/null &
demo=$!
for _ in $(seq 1 1200); do
  grep -q '^== its debug output' "$work/demo.txt" && break
  kill -0 "$demo" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q '^== its debug output' "$work/demo.txt"; then
  echo "FAIL: the demo did not start the panel"
  cat "$work/demo.txt"
  exit 1
fi

winpath() { local p="Z:$1"; echo "${p//\//\\}"; }
rc=0
VEL_DEMO_PACKAGE=$(winpath "$copy/demo-package") VEL_DEMO_SAVE=$(winpath "$work/saved.ini") \
  wine "$build/bin/panel_tests.exe" --gtest_filter=TrayDemo.DemoSessionSavePluginAndClose || rc=$?
[ $rc -eq 0 ] || fail "the demo session (panel_tests exit code $rc)"

# The demo ends with the panel.
for _ in $(seq 1 600); do kill -0 "$demo" 2>/dev/null || break; sleep 0.1; done
status=0
if kill -0 "$demo" 2>/dev/null; then
  fail "the demo still runs after the panel's Close"
else
  wait "$demo" || status=$?
  demo=""
  [ $status -eq 0 ] || fail "the demo ended with $status"
fi

"$python" "$root/assets/check_package.py" "$copy/bin" >"$work/check.txt" 2>&1 || {
  fail "the package check after the demo"
  cat "$work/check.txt"
}
grep -qiF "Path=$(winpath "$work/saved.ini")" "$copy/demo-package/AudioConfig.cfg" 2>/dev/null ||
  fail "the Save's file is not kept in the demo's AudioConfig.cfg"

if [ $fails -ne 0 ]; then
  echo "== the demo's output"
  cat "$work/demo.txt"
  exit 1
fi
echo "demo: all checks passed"
