# game_control.sh: sourced by the real-window game tests.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# quit_with_q PID: holds Q until the game with process id PID ends (10 s at the most), then sets
# quit_status to its exit status; fails when it does not end.
quit_with_q() {
  xdotool keydown q
  for _ in $(seq 100); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  xdotool keyup q
  kill -0 "$1" 2>/dev/null && fail "the game did not end after Q"
  quit_status=0
  wait "$1" || quit_status=$?
}
