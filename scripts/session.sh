# Sourced by the run scripts: an X display and a persistent wineserver for
# one run, both stopped by session_stop.
#   session_start <build-dir>   (WINEPREFIX must be set)

source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

session_start() {
  local build="$1"
  VEL_STARTED_XVFB=""
  if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    vel_start_xvfb "$build" || return 1
    VEL_STARTED_XVFB=$VEL_XVFB_PID
  fi
  "$(dirname "${BASH_SOURCE[0]}")/wine-prefix" "$WINEPREFIX"
  # A server left over from an interrupted run of this prefix goes first.
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  wineserver -p
  # Start Wine's own background processes (services, explorer, device
  # manager) now, detached from our output: otherwise the first test program
  # would start them holding its pipes, and ctest would wait for them.
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

session_stop() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  if [ -n "${VEL_STARTED_XVFB:-}" ]; then
    kill "$VEL_STARTED_XVFB" >/dev/null 2>&1 || true
    wait "$VEL_STARTED_XVFB" 2>/dev/null || true
  fi
}
