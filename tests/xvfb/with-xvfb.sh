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
# Environment: XVFB_SCREEN (default 1024x768x24), XVFB_TIMEOUT seconds for COMMAND (default 60).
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
cleanup() {
  for pid in $wm_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  rm -rf "$workdir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Xvfb writes its display number to the file once it accepts clients.
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp 3>"$workdir/display" \
  >"$workdir/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$workdir/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
if ! [ -s "$workdir/display" ]; then
  echo "with-xvfb: Xvfb did not start" >&2
  cat "$workdir/xvfb.log" >&2
  exit $kNoServer
fi
export DISPLAY=":$(tr -d '[:space:]' <"$workdir/display")"

: >"$workdir/keys"
matchbox-window-manager -use_titlebar no -use_cursor no -kbdconfig "$workdir/keys" \
  >"$workdir/wm.log" 2>&1 &
wm_pid=$!
# The window manager is up once it has announced itself on the root window.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
  echo "with-xvfb: the window manager did not start" >&2
  cat "$workdir/wm.log" >&2
  exit $kNoServer
fi

timeout --kill-after=5 "${XVFB_TIMEOUT:-60}" "$@"
