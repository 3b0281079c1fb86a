# Sourced by the run scripts: an X display and a persistent wineserver for
# one run, both stopped by session_stop.
#   session_start <build-dir>   (WINEPREFIX must be set)
# One run at a time has a prefix: session_start claims it for the calling
# script and refuses one that a running script holds (it says which and
# returns 3), so that a second run never ends the first one's programs.
# session_stop stops only what this script claimed and started.

source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

# The test suite's prefix in a build folder; the demo has <build>/wineprefix.
vel_test_prefix() { echo "$1/test-wineprefix"; }

# "<pid> <start time>" of a running process, which tells it apart from a
# later process with the same number; nothing when it does not run (or has
# ended and is not yet reaped).
vel_process_stamp() {
  local stat fields
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  fields=${stat##*) }
  [ "${fields%% *}" != Z ] || return 0
  echo "$1 $(echo "$fields" | cut -d' ' -f20)"
}

# Claims WINEPREFIX for this script, in <prefix>.session. Fails (3) with a
# message when a script that still runs holds it.
vel_claim_prefix() {
  # The shell that runs this, also when it is a subshell (a session started
  # by hand in one): its claim ends with it.
  local claim="$WINEPREFIX.session" me owner pid=$BASHPID
  me=$(vel_process_stamp "$pid")
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 8
    owner=$(cat "$claim" 2>/dev/null || true)
    if [ -n "$owner" ] && [ "$owner" != "$me" ] && [ "$(vel_process_stamp "${owner%% *}")" = "$owner" ]; then
      echo "The Wine prefix $WINEPREFIX is in use by a run that has not ended" \
        "(process ${owner%% *}: $(tr '\0' ' ' <"/proc/${owner%% *}/cmdline" 2>/dev/null)); it is left as it is." >&2
      exit 3
    fi
    echo "$me" >"$claim"
  ) 8>"$WINEPREFIX.session.lock"
}

session_start() {
  local build="$1"
  vel_claim_prefix || return $?
  VEL_SESSION_PREFIX=$WINEPREFIX
  VEL_STARTED_XVFB=""
  if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    vel_start_xvfb "$build" || return 1
    VEL_STARTED_XVFB=$VEL_XVFB_PID
  fi
  "$(dirname "${BASH_SOURCE[0]}")/wine-prefix" "$WINEPREFIX"
  # No running script holds the prefix, so a server still there is left over
  # from an interrupted run: it goes first.
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  wineserver -p
  # Start Wine's own background processes (services, explorer, device
  # manager) now, detached from our output: otherwise the first test program
  # would start them holding its pipes, and ctest would wait for them.
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

session_stop() {
  [ -n "${VEL_SESSION_PREFIX:-}" ] || return 0
  WINEPREFIX=$VEL_SESSION_PREFIX wineserver -k >/dev/null 2>&1 || true
  WINEPREFIX=$VEL_SESSION_PREFIX wineserver -w >/dev/null 2>&1 || true
  if [ -n "${VEL_STARTED_XVFB:-}" ]; then
    kill "$VEL_STARTED_XVFB" >/dev/null 2>&1 || true
    wait "$VEL_STARTED_XVFB" 2>/dev/null || true
    VEL_STARTED_XVFB=""
  fi
}
