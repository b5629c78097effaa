#!/usr/bin/env bash
# xvfb_window.sh BIN_DIR TERRAIN
#
# The real game in a window (run it through tests/xvfb/with-xvfb.sh with XVFB_WM=none on a
# 1400 x 1100 screen): starts Skarrow --window 800x600 --terrain TERRAIN (the default terrain,
# from outside the program folder) from a copy of BIN_DIR and checks that
# the window has that size, centred, with the picture 1:1 in its middle; moves it to the corner
# and resizes it to 1280 x 960, where the picture fills it at twice the size; then quits with Q
# and checks the exit status and the log.
set -euo pipefail

bin_dir=$1
terrain=$2
work=$(mktemp -d)
game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=../xvfb/game_control.sh
. "$(dirname "$0")/../xvfb/game_control.sh"

game="$work/game"
mkdir "$game"
cp "$bin_dir/Skarrow" "$bin_dir/libGame.so" "$game/"
# The lower right of the first view holds only terrain: no marker, particle or read-out.
readonly kStill=180x150+440+320
convert "$terrain" -crop "$kStill" +repage "$work/still.png"

# matches LEFT TOP SCALE: the still part of the picture, placed at (LEFT, TOP) on the screen at
# SCALE, is the terrain's own.
matches() {
  local scale=$1 left=$2 top=$3
  xwd -root -silent -out "$work/shot.xwd"
  convert "xwd:$work/shot.xwd" -crop "$((180 * scale))x$((150 * scale))+$((left + 440 * scale))+$((top + 320 * scale))" \
    +repage -sample "180x150!" "$work/seen.png"
  local differing
  differing=$(compare -metric AE "$work/seen.png" "$work/still.png" null: 2>&1 || true)
  [ "$differing" = 0 ] || fail "scale $scale at ($left, $top): $differing pixels differ"
  echo "ok: the picture at scale $scale at ($left, $top)"
}

"$game/Skarrow" --window 800x600 --fps 60 --terrain "$terrain" 2>"$work/stderr" &
game_pid=$!
wid=
for _ in $(seq 100); do
  sleep 0.1
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended at start-up: $(cat "$work/stderr")"
  wid=$(xdotool search --onlyvisible --name '^Skarrow$' 2>/dev/null | tail -1) || true
  [ -n "$wid" ] && grep -qs 'Starting game!' "$game/Error.log" && break
done
[ -n "$wid" ] || fail "no window"
sleep 1
geometry=$(xwininfo -id "$wid" | awk '/Absolute upper-left X/ { x = $NF }
  /Absolute upper-left Y/ { y = $NF } /Width:/ { w = $NF } /Height:/ { h = $NF }
  END { print w "x" h "+" x "+" y }')
[ "$geometry" = "800x600+300+250" ] || fail "window geometry $geometry"
echo "ok: an 800 x 600 window, centred"
matches 1 $((300 + 80)) $((250 + 60))

xdotool windowmove --sync "$wid" 0 0
xdotool windowsize --sync "$wid" 1280 960
sleep 0.5
matches 2 0 0

xdotool windowfocus --sync "$wid"
quit_with_q "$game_pid"
game_pid=
[ "$quit_status" -eq 0 ] || fail "exit status $quit_status: $(cat "$work/stderr")"
[ ! -s "$work/stderr" ] || fail "standard error: $(cat "$work/stderr")"
[ "$(wc -l <"$game/Error.log")" -eq 47 ] || fail "the log: $(cat "$game/Error.log")"
echo "ok: quit with Q, status 0 and the full log"
