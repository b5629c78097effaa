#!/usr/bin/env bash
# with-xvfb.sh COMMAND ARGS...
#
# Runs COMMAND under a private X server: Xvfb on a free display (chosen by Xvfb itself through
# -displayfd) and a matchbox window manager that makes windows full screen and gives them the
# focus, with an empty key file so that no window-manager shortcut takes the program's keys.
# COMMAND runs with DISPLAY set; both servers are ended by their process ids when it ends,
# whatever happens (failure, timeout, signal).
#
# Exit status: COMMAND's own; 124 when it ran out of time; 77 when Xvfb or the window manager is
# not installed (ctest SKIP_RETURN_CODE); 70 when the servers did not come up.
#
# Environment: XVFB_SCREEN (default 1024x768x24), XVFB_TIMEOUT seconds for COMMAND (default 60),
# XVFB_WM=none for no window manager (windows keep the size and place they ask for, and get the
# keyboard focus only from xdotool windowfocus).
set -u

readonly kSkip=77
readonly kNoServer=70

if [ $# -eq 0 ]; then
  echo "usage: with-xvfb.sh COMMAND ARGS..." >&2
  exit 2
fi
for tool in Xvfb matchbox-window-manager xprop; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "with-xvfb: $tool is not installed" >&2
    exit $kSkip
  fi
done

workdir=$(mktemp -d)
xvfb_pid=
wm_pid=
stop_servers() {
  for pid in $wm_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  wm_pid=
  xvfb_pid=
}
cleanup() {
  stop_servers
  rm -rf "$workdir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Waits up to 10 s for COMMAND to succeed.
wait_for() {
  for _ in $(seq 100); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
xvfb_settled() { [ -s "$workdir/display" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; }
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wm_settled() { wm_running || ! kill -0 "$wm_pid" 2>/dev/null; }

# Starts Xvfb on a free display and the window manager on it; fails when either does not come up.
# Xvfb writes its display number to the file once it accepts clients.
start_servers() {
  : >"$workdir/display"
  Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp 3>"$workdir/display" \
    >"$workdir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  wait_for xvfb_settled
  if ! [ -s "$workdir/display" ]; then
    echo "with-xvfb: Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$(tr -d '[:space:]' <"$workdir/display")"
  [ "${XVFB_WM:-matchbox}" = none ] && return 0

  : >"$workdir/keys"
  matchbox-window-manager -use_titlebar no -use_cursor no -kbdconfig "$workdir/keys" \
    >"$workdir/wm.log" 2>&1 &
  wm_pid=$!
  # The window manager is up once it has announced itself on the root window.
  wait_for wm_settled
  if ! wm_running; then
    echo "with-xvfb: the window manager did not start on $DISPLAY" >&2
    return 1
  fi
}

# Xvfb can take the display number of a server that is still shutting down; finding that
# server's socket still in use, it runs on without one and no client reaches it. Start afresh.
for attempt in 1 2 3; do
  start_servers && break
  cat "$workdir/xvfb.log" "$workdir/wm.log" >&2 2>/dev/null
  stop_servers
  if [ "$attempt" -eq 3 ]; then exit $kNoServer; fi
  echo "with-xvfb: trying again" >&2
done

timeout --kill-after=5 "${XVFB_TIMEOUT:-60}" "$@"
