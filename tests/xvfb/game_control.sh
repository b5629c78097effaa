# game_control.sh: sourced by the real-window game tests.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# quit_with_q PID [KEY]: holds Q (or KEY) until the game with process id PID ends (10 s at the
# most), then sets quit_status to its exit status; fails when it does not end.
quit_with_q() {
  local key=${2:-q}
  xdotool keydown "$key"
  for _ in $(seq 100); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  xdotool keyup "$key"
  kill -0 "$1" 2>/dev/null && fail "the game did not end after $key"
  quit_status=0
  wait "$1" || quit_status=$?
}
