#!/usr/bin/env bash
# xvfb_faults.sh BIN_DIR TERRAIN
#
# The real game in a real window against faults of its display and its process (run it through
# tests/xvfb/with-xvfb.sh): standard descriptors closed while a start-up fails, SIGHUP with the
# window up, the window killed or destroyed by another program, the X server killed under it,
# and an X server that refuses the connection. Each run starts from the same copy of BIN_DIR's
# program and library with TERRAIN as black.bmp and must end on its own, with its log; every
# wait is bounded.
set -euo pipefail

source "$(dirname "$0")/program_runs.sh" "$1" "$2"

# 0x800704D4 as a signed 32-bit number: the display connection was lost.
readonly connection_lost=-2147023660

game_window() { xdotool search --name '^Skarrow$' 2>/dev/null | head -1; }
has_window() { [ -n "$(game_window)" ]; }

# start ARGS...: the game in the background, up to its first frames in a window.
start() {
  rm -f "$log"
  "$game/Skarrow" "$@" 2>"$work/stderr" &
  game_pid=$!
  wait_for 20 started || fail "the game did not start: $(cat "$work/stderr")"
  wait_for 10 has_window || fail "no game window"
}

# expect_lost WHAT: the log of a run that ended on a lost display connection.
expect_lost() {
  log_body | grep -qx "Starting game!" || fail "$1: the start-up lines are missing"
  diff <(log_body | sed -n '/^Error no: /,$p' | sed '2s/^\(The display connection was lost\): .*/\1/') \
    <(printf 'Error no: %s\nThe display connection was lost\n%s\n' "$connection_lost" \
        "$shutdown_lines") || fail "$1: the error and shutdown lines differ"
  grep -q "^Skarrow: The display connection was lost: .* (error $connection_lost; see $log)$" \
    "$work/stderr" ||
    fail "$1: standard error: $(cat "$work/stderr")"
  echo "ok: $1: status 1, $(log_body | grep '^The display connection was lost')"
}

# Standard descriptors closed and a start-up that fails at the library: the X connection must
# not take standard error's number, or the error line goes into it and the shutdown hangs.
mv "$game/libGame.so" "$work/"
rm -f "$log"
status=0
timeout 20 "$game/Skarrow" <&- >&- 2>&- || status=$?
mv "$work/libGame.so" "$game/"
[ "$status" -eq 1 ] || fail "closed descriptors: exit status $status"
log_body | grep -qx "Error no: 48" || fail "closed descriptors: the error is not logged"
log_ended || fail "closed descriptors: the log does not end"
echo "ok: closed descriptors: status 1, error 48 logged"

# Standard error closed and no /dev/null to put on it (a private mount namespace with an empty
# /dev): its number is still held, so that the X connection cannot take it.
if unshare -r -m true 2>/dev/null; then
  mv "$game/libGame.so" "$work/"
  rm -f "$log"
  status=0
  timeout -k 5 20 unshare -r -m sh -c 'mount -t tmpfs tmpfs /dev && exec "$0" 2>&-' \
    "$game/Skarrow" || status=$?
  mv "$work/libGame.so" "$game/"
  [ "$status" -eq 1 ] || fail "standard error closed, no /dev/null: exit status $status"
  log_body | grep -qx "Error no: 48" || fail "standard error closed, no /dev/null: not logged"
  log_ended || fail "standard error closed, no /dev/null: the log does not end"
  echo "ok: standard error closed, no /dev/null: status 1, error 48 logged"
else
  echo "skipped: standard error closed, no /dev/null (no private mount namespace here)"
fi

# Too few descriptors left for the display's two connections: the reason says so, not that the
# server cannot be reached. The sanitizers' own run time needs descriptors of its own to report
# anything, so an instrumented build skips it.
if nm -D "$game/Skarrow" 2>/dev/null | grep ' __asan_init' >/dev/null; then
  echo "skipped: few descriptors (the sanitizers' run time needs descriptors of its own)"
else
  rm -f "$log"
  status=0
  timeout -k 5 20 python3 -c '
import os, resource, sys
os.closerange(3, 65536)
resource.setrlimit(resource.RLIMIT_NOFILE, (4, 4))
os.execv(sys.argv[1], sys.argv[1:])' "$game/Skarrow" 2>"$work/stderr" || status=$?
  [ "$status" -eq 1 ] || fail "few descriptors: exit status $status: $(cat "$work/stderr")"
  few="No display could be opened: no file descriptor was left for the connection to the X server"
  log_body | grep -qx "$few at DISPLAY=$DISPLAY (at most 4 may be open)" ||
    fail "few descriptors: the log says: $(log_body | grep -A1 '^Error no')"
  echo "ok: few descriptors: status 1, $few"
fi

# SIGHUP, the terminal closing, ends the run like the quit key.
start
kill -HUP "$game_pid"
finish "SIGHUP" 0
diff <(log_body | sed -n '/^Quitting game..$/,$p') <(echo "$shutdown_lines") ||
  fail "SIGHUP: the shutdown lines differ"
echo "ok: SIGHUP: status 0 and the whole log"

# Another program kills the game's connection, or destroys its window.
for action in windowkill windowclose; do
  start
  xdotool "$action" "$(game_window)"
  finish "$action" 1
  expect_lost "$action"
done

# private_server [ARGS...]: an X server of this script's own, for the cases that end it or
# make it refuse clients; sets server_display.
private_server() {
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp "$@" 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
  server_pid=$!
  wait_for 10 test -s "$work/display" || fail "the private X server did not start"
  server_display=":$(tr -d '[:space:]' <"$work/display")"
}
stop_server() {
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=
}

# The X server killed under the running game.
private_server
DISPLAY=$server_display start
stop_server
finish "X server killed" 1
expect_lost "X server killed"

# An X server that refuses the connection: it requires a cookie, which the game does not have.
xauth -q -f "$work/cookies" add :0 MIT-MAGIC-COOKIE-1 "$(mcookie)"
: >"$work/no-cookies"
private_server -auth "$work/cookies"
rm -f "$log"
status=0
DISPLAY=$server_display XAUTHORITY="$work/no-cookies" timeout 20 "$game/Skarrow" \
  2>"$work/stderr" || status=$?
stop_server
[ "$status" -eq 1 ] || fail "refusing server: exit status $status"
log_body | grep -q "^No display could be opened: the X server at DISPLAY=$server_display" ||
  fail "refusing server: the log says: $(log_body | sed -n 3,4p)"
echo "ok: refusing server: status 1, no display could be opened"
