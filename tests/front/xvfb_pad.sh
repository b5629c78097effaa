#!/usr/bin/env bash
# xvfb_pad.sh BIN_DIR TERRAIN
#
# Plays the real game with a controller in a private X server (run it through
# tests/xvfb/with-xvfb.sh on a 1024 x 768 screen): starts pad_game, the game with SDL's virtual
# controller plugged in, from a copy of BIN_DIR with the default terrain TERRAIN, walks left
# with the d-pad, aims down with the left stick and fires with the right trigger (a shaft of
# craters below the player), and checks each on the screen; then quits with Q.
set -euo pipefail

# shellcheck source=program_runs.sh
source "$(dirname "$0")/program_runs.sh" "$1" "$2"
# shellcheck source=../xvfb/game_control.sh
. "$(dirname "$0")/../xvfb/game_control.sh"
cp "$1/pad_game" "$game/"

readonly kLeft=192 kTop=144 kMarker='rgb(127,255,255)'
# SDL's numbers of the controls used.
readonly kDpadLeft=13 kLeftY=1 kRightTrigger=5

shot() {  # shot NAME: the game's picture, cropped from the screen
  xwd -root -silent -out "$work/$1.xwd"
  convert "xwd:$work/$1.xwd" -crop "640x480+$kLeft+$kTop" +repage "$work/$1.png"
}
count_colour() {  # count_colour IMAGE GEOMETRY COLOUR
  convert "$1" -crop "$2" +repage -fill black +opaque "$3" -fill white -opaque "$3" \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}
count_dug() {  # count_dug IMAGE GEOMETRY: solid in the terrain, black on the screen
  convert "$work/terrain.png" -crop "$2" +repage -fill white +opaque black "$work/solid.png"
  convert "$1" -crop "$2" +repage -fill red -opaque black -fill black +opaque red \
    -fill white -opaque red "$work/black.png"
  convert "$work/solid.png" "$work/black.png" -compose multiply -composite \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}
pad() { echo "$*" >&3; }  # pad button|axis CONTROL VALUE
hold() {  # hold button|axis CONTROL VALUE SECONDS
  pad "$1" "$2" "$3"
  sleep "$4"
  pad "$1" "$2" 0
}

convert "$game/black.bmp" -crop 640x480+0+0 +repage "$work/terrain.png"
mkfifo "$work/pad"
exec 3<>"$work/pad"
"$game/pad_game" <&3 2>"$work/stderr" &
game_pid=$!

for _ in $(seq 100); do
  sleep 0.1
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended at start-up: $(cat "$work/stderr")"
  shot start
  [ "$(count_colour "$work/start.png" 6x100+12+3 "$kMarker")" -ge 60 ] && break
done
[ "$(count_colour "$work/start.png" 6x100+12+3 "$kMarker")" -ge 60 ] ||
  fail "the player's box is not near the start"
echo "ok: player near the start"

# The d-pad walks the player to the terrain's left edge, a little at a time (a loaded machine
# draws slowly), 10 s at most.
for _ in $(seq 20); do
  hold button "$kDpadLeft" 1 0.5
  sleep 0.1
  shot walked
  [ "$(count_colour "$work/walked.png" 6x100+0+3 "$kMarker")" -ge 60 ] && break
done
[ "$(count_colour "$work/walked.png" 6x100+12+3 "$kMarker")" -eq 0 ] ||
  fail "the player's box is still near the start"
[ "$(count_colour "$work/walked.png" 6x100+0+3 "$kMarker")" -ge 60 ] ||
  fail "the player's box did not reach the left edge"
echo "ok: walked to the left edge with the d-pad"

# The left stick aims straight down, the right trigger fires: a shaft below the player.
[ "$(count_dug "$work/walked.png" 20x300+0+40)" -eq 0 ] || fail "dug below the player before firing"
hold axis "$kLeftY" 32767 1.5
for _ in $(seq 10); do
  hold axis "$kRightTrigger" 32767 0.5
  sleep 0.5
  shot fired
  [ "$(count_dug "$work/fired.png" 20x300+0+40)" -ge 60 ] && break
done
dug=$(count_dug "$work/fired.png" 20x300+0+40)
[ "$dug" -ge 60 ] || fail "dug below the player: $dug, expected at least 60"
echo "ok: fired with the trigger: $dug pixels dug below the player"

quit_with_q "$game_pid"
game_pid=
[ "$quit_status" -eq 0 ] || fail "exit status $quit_status"
[ ! -s "$work/stderr" ] || fail "standard error: $(cat "$work/stderr")"
grep -q "Game end." "$log" || fail "the log does not end the game: $(cat "$log")"
echo "ok: quit, status 0"
