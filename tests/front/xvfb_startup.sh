#!/usr/bin/env bash
# xvfb_startup.sh BIN_DIR TERRAIN
#
# The display's start-up in a real window against what can end it (run it through
# tests/xvfb/with-xvfb.sh): the X server killed at moments spread over the start-up, with and
# without a window manager, and limits on the address space. Each run starts from the same copy of BIN_DIR's program and library with
# TERRAIN as black.bmp and must end on its own with status 1 and a log that says why and ends,
# or run; never a crash, never Xlib's own exit. Every wait is bounded.
set -euo pipefail

source "$(dirname "$0")/program_runs.sh" "$1" "$2"

# start_server WM: a private X server, and on it the window manager when WM is "matchbox";
# sets server_pid, wm_pid and display. Fails, with nothing left running, when the server cannot
# be reached: Xvfb may take the number of a display still shutting down and serve no client.
start_server() {
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  server_pid=$!
  wait_for 10 test -s "$work/display" || fail "the private X server did not start"
  display=":$(tr -d '[:space:]' <"$work/display")"
  if ! wait_for 5 env DISPLAY="$display" xprop -root >/dev/null 2>&1; then
    stop_server
    return 1
  fi
  [ "$1" = matchbox ] || return 0
  : >"$work/keys"
  DISPLAY=$display matchbox-window-manager -use_titlebar no -use_cursor no \
    -kbdconfig "$work/keys" >/dev/null 2>&1 &
  wm_pid=$!
  wait_for 10 wm_running && return 0
  stop_wm
  stop_server
  return 1
}
wm_running() {
  DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
stop_server() {
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=
}
stop_wm() {
  [ -n "$wm_pid" ] || return 0
  kill "$wm_pid" 2>/dev/null || true
  wait "$wm_pid" 2>/dev/null || true
  wm_pid=
}

# The server's end between two moments of the start-up and its first frames: before the
# program connects there is no display to open; once it has, the connection is lost. Either way
# the shutdown follows. A window manager changes the moments (the window goes full screen
# through it) and the events of the first pumps.
# kill_server_after MOMENT WM: one run on a server of its own, with the window manager when WM
# is "matchbox", the server killed MOMENT seconds after the game's start, or for MOMENT "play"
# as soon as the log says the game starts: its first frames and pumps, where the window
# manager's events arrive.
kill_server_after() {
  local display wm_pid=
  for attempt in 1 2 3; do
    start_server "$2" && break
    [ "$attempt" -eq 3 ] && fail "no private X server came up"
  done
  rm -f "$log"
  DISPLAY=$display "$game/Skarrow" 2>"$work/stderr" &
  game_pid=$!
  if [ "$1" = play ]; then
    until started || ended; do :; done
  else
    sleep "$1"
  fi
  stop_server
  local what="server killed at $1 ($2)"
  finish "$what" 1
  stop_wm
  local reached reason
  reached=$(log_body | sed -n '/^Error no: /{x;p;q};h')
  reason=$(log_body | sed -n '/^Error no: /{n;p;q}')
  case "$reason" in
    "No display could be opened: the X server at DISPLAY=$display cannot be reached or refused the connection") ;;
    "The display connection was lost: the X server closed the connection") ;;
    *) fail "$what: the log says: $reason" ;;
  esac
  diff <(log_body | sed -n '/^Quitting game..$/,$p') <(echo "$shutdown_lines") ||
    fail "$what: the shutdown lines differ"
  echo "ok: $what, past \"$reached\": status 1, $reason"
}
for wm in none matchbox; do
  for moment in 0 0.01 0.02 0.03 0.04 0.05 0.06 0.08 0.1 0.13 0.16 0.2 0.3 play play play; do
    kill_server_after "$moment" "$wm"
  done
done

# An address-space limit. A rasteriser on the processor needs far more than the game does, so
# the game starts within a limit that the renderer's choice must not break; far lower limits
# end the start-up with a logged error, or (lowest of all) the system's loader refuses the
# program before it runs. AddressSanitizer reserves more than any such limit, so its builds
# skip this.
if grep -q AddressSanitizer "$game/Skarrow"; then
  echo "skipped: address-space limits (a sanitizer build)"
  exit 0
fi
# limited BYTES: one run within BYTES of address space; sets status, 0 once it ran and quit.
limited() {
  rm -f "$log"
  prlimit --as="$1" "$game/Skarrow" 2>"$work/stderr" &
  game_pid=$!
  status=
  for _ in $(seq 400); do
    if started; then
      sleep 0.5
      kill -TERM "$game_pid" 2>/dev/null || true
      finish "$1 bytes of address space" 0
      status=0
      return
    fi
    ended && break
    sleep 0.05
  done
  wait "$game_pid" || status=$?
  game_pid=
}
limited 1000000000
[ "$status" = 0 ] || fail "1 GB of address space: status $status: $(cat "$work/stderr")"
echo "ok: 1 GB of address space: the game runs and quits"
# No point lies near 40 MB: there fontconfig itself, running out of memory while it parses its
# configuration, can fault inside its XML parser (seen 1 run in 6), which no caller can catch.
for bytes in 20000000 30000000 35000000 45000000 50000000; do
  limited "$bytes"
  case "$status" in
    0) echo "ok: $bytes bytes of address space: the game runs and quits" ;;
    1)
      log_ended || fail "$bytes bytes: the log does not end: $(tail -2 "$log")"
      echo "ok: $bytes bytes of address space: status 1, $(log_body | sed -n '/^Error no: /{n;p;q}')"
      ;;
    127)
      grep -q "error while loading shared libraries" "$work/stderr" ||
        fail "$bytes bytes: status 127: $(cat "$work/stderr")"
      echo "ok: $bytes bytes of address space: the loader refuses the program"
      ;;
    *) fail "$bytes bytes of address space: status $status: $(cat "$work/stderr")" ;;
  esac
done
