#!/usr/bin/env bash
# xvfb_game.sh BIN_DIR TERRAIN [SHOT_DIR]
#
# Plays the real game in a private X server (run it through tests/xvfb/with-xvfb.sh on a
# 1024 x 768 screen): starts Skarrow from a copy of BIN_DIR with the default terrain TERRAIN
# as its black.bmp, checks the screen for the terrain,
# the markers and the read-outs, walks, digs with the mouse, aims down and fires (a shaft of
# craters), quits with Q, and checks the exit status and the whole Error.log. Screenshots are kept
# in SHOT_DIR (default: a temporary folder, removed at the end).
set -euo pipefail

# shellcheck source=program_runs.sh
source "$(dirname "$0")/program_runs.sh" "$1" "$2"
# shellcheck source=../xvfb/game_control.sh
. "$(dirname "$0")/../xvfb/game_control.sh"
shots=${3:-$work}
mkdir -p "$shots"

# The 640 x 480 picture at scale 1, centred on the 1024 x 768 screen.
readonly kLeft=192 kTop=144
readonly kMarker='rgb(127,255,255)'

# shot NAME: the game's picture, cropped from the screen, as SHOT_DIR/NAME.png.
shot() {
  xwd -root -silent -out "$work/$1.xwd"
  convert "xwd:$work/$1.xwd" -crop "640x480+$kLeft+$kTop" +repage "$shots/$1.png"
}

# count_colour IMAGE GEOMETRY COLOUR: pixels of exactly COLOUR within the crop.
count_colour() {
  convert "$1" -crop "$2" +repage -fill black +opaque "$3" -fill white -opaque "$3" \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}

# count_dug IMAGE GEOMETRY: pixels within the crop that the terrain has solid and the screen black.
count_dug() {
  convert "$work/terrain.png" -crop "$2" +repage -fill white +opaque black "$work/solid.png"
  convert "$1" -crop "$2" +repage -fill red -opaque black -fill black +opaque red \
    -fill white -opaque red "$work/black.png"
  convert "$work/solid.png" "$work/black.png" -compose multiply -composite \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}

# differing IMAGE GEOMETRY: pixels within the crop that differ from the terrain.
differing() {
  convert "$1" -crop "$2" +repage "$work/a.png"
  convert "$work/terrain.png" -crop "$2" +repage "$work/b.png"
  compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true
}

hold() {  # hold KEY SECONDS
  xdotool keydown "$1"
  sleep "$2"
  xdotool keyup "$1"
}

at_least() {  # at_least WHAT VALUE MINIMUM
  [ "$2" -ge "$3" ] || fail "$1: $2, expected at least $3"
  echo "ok: $1: $2"
}
at_most() {  # at_most WHAT VALUE MAXIMUM
  [ "$2" -le "$3" ] || fail "$1: $2, expected at most $3"
  echo "ok: $1: $2"
}

convert "$game/black.bmp" -crop 640x480+0+0 +repage "$work/terrain.png"

"$game/Skarrow" 2>"$work/stderr" &
game_pid=$!

# The first frames: the player's box (60 pixels) and the cursor's (9) are on screen.
for _ in $(seq 100); do
  sleep 0.1
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended at start-up: $(cat "$work/stderr")"
  shot start
  [ "$(count_colour "$shots/start.png" 640x480+0+0 "$kMarker")" -ge 69 ] && break
done
sleep 0.5
shot start
at_least "marker pixels" "$(count_colour "$shots/start.png" 640x480+0+0 "$kMarker")" 69
at_most "pixels unlike the terrain, lower right" "$(differing "$shots/start.png" 180x150+440+320)" 0
at_least "read-out pixels, top right" "$(differing "$shots/start.png" 90x60+550+5)" 100
at_most "anything drawn beside the read-outs" "$(differing "$shots/start.png" 200x60+340+5)" 0
# The player landed on the plateau near its start at x 15: its box lies within x 12 to 17.
at_least "player box near the start" "$(count_colour "$shots/start.png" 6x100+12+3 "$kMarker")" 60

# Walking left to the terrain's edge moves the box to x 0 to 5. How far a hold walks depends on
# the frame rate, which a loaded machine lowers, so the walk goes on a little at a time until the
# box is there (10 s at most); at the edge the player stays put.
for _ in $(seq 20); do
  hold d 0.5
  sleep 0.1
  shot walked
  [ "$(count_colour "$shots/walked.png" 6x100+0+3 "$kMarker")" -ge 60 ] && break
done
at_most "player box near the start, after walking" \
  "$(count_colour "$shots/walked.png" 6x100+12+3 "$kMarker")" 0
at_least "player box at the left edge" "$(count_colour "$shots/walked.png" 6x100+0+3 "$kMarker")" 60

# Move the cursor into the rock, where the marker shows it, and dig there. This comes before the
# shots, which dig away the ground under the player: once it falls, the view follows it and the
# picture no longer lies over the terrain where the checks look.
for _ in $(seq 10); do
  xdotool mousemove_relative -- 12 20
  sleep 0.05
done
for _ in $(seq 25); do
  sleep 0.2
  shot cursor
  bbox=$(convert "$shots/cursor.png" -crop 580x480+60+0 +repage -fill black +opaque "$kMarker" \
    -format '%@' info:)
  [[ $bbox =~ ^3x3\+ ]] && break
done
[[ $bbox =~ ^3x3\+([0-9]+)\+([0-9]+)$ ]] || fail "no cursor marker away from the player: $bbox"
cursor_x=$((BASH_REMATCH[1] + 60))
cursor_y=${BASH_REMATCH[2]}
echo "ok: cursor at $cursor_x, $cursor_y"
at_most "black terrain under the cursor, before digging" \
  "$(count_dug "$shots/cursor.png" "10x10+$cursor_x+$cursor_y")" 0
# The hole is 10 x 10; the cursor's own 3 x 3 marker lies on its corner. A frame digs only while
# it sees the button down, so the button stays down until the hole shows (5 s at most).
hole=$(( $(convert "$work/terrain.png" -crop "10x10+$cursor_x+$cursor_y" +repage -fill white \
  +opaque black -format '%[fx:int(mean*w*h+0.5)]' info:) - 9 ))
xdotool mousedown 1
for _ in $(seq 25); do
  sleep 0.2
  shot dug
  [ "$(count_dug "$shots/dug.png" "10x10+$cursor_x+$cursor_y")" -ge "$hole" ] && break
done
xdotool mouseup 1
at_least "dug under the cursor" "$(count_dug "$shots/dug.png" "10x10+$cursor_x+$cursor_y")" "$hole"

# Aim straight down and fire: the shots blast a shaft of craters below the player.
at_most "dug below the player, before firing" "$(count_dug "$shots/walked.png" 20x300+0+40)" 0
# The aim stops at straight down, so a long hold is safe. The shots fly and dig over frames that
# a loaded machine draws slowly: fire in bursts until the shaft is there (10 s at most).
hold f 1.5
for _ in $(seq 10); do
  hold Control_L 0.5
  sleep 0.5
  shot fired
  [ "$(count_dug "$shots/fired.png" 20x300+0+40)" -ge 60 ] && break
done
at_least "dug below the player" "$(count_dug "$shots/fired.png" 20x300+0+40)" 60

# Quit: status 0, nothing on standard error, and the whole log.
quit_with_q "$game_pid"
game_pid=
[ "$quit_status" -eq 0 ] || fail "exit status $quit_status"
[ ! -s "$work/stderr" ] || fail "standard error: $(cat "$work/stderr")"

expected=$(cat <<'LINES'
Entering DirectDraw Initialization..
Starting DirectDraw..
    Done.
Setting fullscreen..
    Done.
Setting 640x480x32..
    Done.
Setting up Primary surface..
    Done.
Setting up backbuffer..
    Done.
Creating another surface..
    Done.
Creating Terrain surface from bitmap..
    Done.
Copying blue boxes to other surface..
    Done.
Copying Terrain to Zunt array..
    Done.
DirectDraw Initialization done.
Initializing keyboard..
    Done.
Initializing mouse..
    Done.
Initializing force system..
    Done.
Inserting force: Gravity..
    Done.
Setting up particles in Zunt..
    Done.
Initializing DLL Particle system and terrain..
    Done.
Starting game!
LINES
)
expected+=$'\n'"$shutdown_lines"
[ "$(grep -c $'\r$' "$log")" -eq "$(wc -l <"$log")" ] || fail "a log line without carriage return"
[ "$(wc -l <"$log")" -eq 47 ] || fail "the log has $(wc -l <"$log") lines: $(cat "$log")"
tr -d '\r' <"$log" | head -1 | grep -Eq '^Log started - .+, .+$' || fail "first line: $(head -1 "$log")"
tr -d '\r' <"$log" | tail -1 | grep -Eq '^Log ended - .+, .+$' || fail "last line: $(tail -1 "$log")"
diff <(echo "$expected") <(tr -d '\r' <"$log" | sed '1d;$d') || fail "the log differs"
echo "ok: exit status 0 and the full log"
