# program_runs.sh: sourced by the scripts that run the real program from a copy of its folder.
# Sets work (a scratch folder, removed at the end), game (the copied program folder) and log
# (its Error.log); kills the run's own game and X server, by their process ids, on the way out.
#
#   source program_runs.sh BIN_DIR TERRAIN

work=$(mktemp -d)
game_pid=
server_pid=
cleanup() {
  for pid in $game_pid $server_pid; do
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

game="$work/game"
mkdir "$game"
cp "$1/Skarrow" "$1/libGame.so" "$game/"
cp "$2" "$game/black.bmp"
log="$game/Error.log"

# The log's lines from "Quitting game.." to "Game end.".
readonly shutdown_lines='Quitting game..
Clearing Forces..
    Done.
Closing down DirectInput..
    Done.
Destroying buffers..
    Done.
Restoring display mode..
    Done.
Resetting DirectX Cooperative level
    Done.
Game end.'

# The log without its carriage returns and its two stamped lines.
log_body() { tr -d '\r' <"$log" | sed '1d;$d'; }
log_ended() { tr -d '\r' <"$log" | tail -1 | grep -Eq '^Log ended - .+, .+$'; }
started() { grep -q "Starting game!" "$log" 2>/dev/null; }
ended() { ! kill -0 "$game_pid" 2>/dev/null; }

# wait_for SECONDS COMMAND...: until COMMAND succeeds; fails after SECONDS.
wait_for() {
  local tries=$(($1 * 20))
  shift
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

# finish WHAT STATUS: waits for the background game to end by itself, with STATUS and a log
# that ends.
finish() {
  local status=0
  wait_for 20 ended || fail "$1: the game did not end"
  wait "$game_pid" || status=$?
  game_pid=
  [ "$status" -eq "$2" ] || fail "$1: exit status $status, expected $2: $(cat "$work/stderr")"
  log_ended || fail "$1: the log does not end: $(tail -3 "$log"); standard error: $(cat "$work/stderr")"
}
