# Sourced by the scripts that need a private X server (POSIX sh).
#
#   xvfb_start WORK_DIR [Xvfb option...]
#
# starts Xvfb on a display number it picks itself (-displayfd: no race with
# another server for a free number) and returns once it accepts clients,
# with DISPLAY exported and XVFB_PID set. Its output goes to
# WORK_DIR/xvfb.log. Stopping it is the caller's: kill "$XVFB_PID".
xvfb_start() {
  xvfb_work=$1
  shift
  : >"$xvfb_work/xvfb.display"
  Xvfb -displayfd 3 -nolisten tcp "$@" 3>"$xvfb_work/xvfb.display" >"$xvfb_work/xvfb.log" 2>&1 &
  XVFB_PID=$!
  xvfb_wait=0
  # The number is written once the server is ready to connect to.
  while [ ! -s "$xvfb_work/xvfb.display" ]; do
    if [ "$xvfb_wait" -ge 100 ] || ! kill -0 "$XVFB_PID" 2>/dev/null; then
      echo "Xvfb did not start; see $xvfb_work/xvfb.log" >&2
      return 1
    fi
    sleep 0.1
    xvfb_wait=$((xvfb_wait + 1))
  done
  DISPLAY=:$(cat "$xvfb_work/xvfb.display")
  export DISPLAY
}
