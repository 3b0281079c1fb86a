# Sourced by the run scripts: a private X display for one run.
#   vel_start_xvfb <folder>
# Starts Xvfb on a display number the server picks itself: it takes the
# number with its lock file, so runs started at the same moment never end up
# on one display (where the first run to stop would take the display away
# from the other, whose windows then fail to be created). Waits until the
# server accepts connections. Sets DISPLAY and VEL_XVFB_PID; the server's
# output goes to <folder>/xvfb.log. Returns 1 when no server came up.
vel_start_xvfb() {
  local folder="$1" numfile n="" i
  numfile="$folder/xvfb.display.$$"
  rm -f "$numfile"
  VEL_XVFB_PID=""
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$numfile" >"$folder/xvfb.log" 2>&1 &
  VEL_XVFB_PID=$!
  # Up to a minute: a loaded machine can be slow to start it.
  for i in $(seq 1 600); do
    n=$(head -n 1 "$numfile" 2>/dev/null | tr -dc '0-9')
    [ -n "$n" ] && break
    kill -0 "$VEL_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$numfile"
  if [ -z "$n" ]; then
    echo "Xvfb did not start (see $folder/xvfb.log)" >&2
    kill "$VEL_XVFB_PID" >/dev/null 2>&1 || true
    VEL_XVFB_PID=""
    return 1
  fi
  export DISPLAY=":$n"
}
