#!/usr/bin/env bash
# xvfb_record.sh BIN_DIR TERRAIN [KEEP]
#
# Records a scripted play of the real game in a private X server (run it through
# tests/xvfb/with-xvfb.sh on a 1024 x 768 screen) at 60 frames a second: every key of the game,
# both mouse tools, a focus loss and a display loss, then Q. The replay must verify with one
# library thread and with many, and play back in the window, where P pauses it (the picture
# holds still) and Q ends it with status 0, leaving the log of the recorded run as it was.
# With KEEP, the replay is copied there (tests/replay/data/window_play.skr was made so).
set -euo pipefail

# shellcheck source=../front/program_runs.sh
source "$(dirname "$0")/../front/program_runs.sh" "$1" "$2"
# shellcheck source=../xvfb/game_control.sh
. "$(dirname "$0")/../xvfb/game_control.sh"
replay=$work/play.skr

hold() {  # hold KEY SECONDS
  xdotool keydown "$1"
  sleep "$2"
  xdotool keyup "$1"
}

shot() {  # shot FILE: the game's picture, cropped from the screen
  xwd -root -silent -out "$work/shot.xwd"
  convert "xwd:$work/shot.xwd" -crop 640x480+192+144 +repage "$1"
}

# wait_for_start PID: until the log says the game started.
wait_for_start() {
  for _ in $(seq 100); do
    grep -qs 'Starting game!' "$2" && return 0
    kill -0 "$1" 2>/dev/null || fail "the game ended at start-up: $(cat "$work/stderr")"
    sleep 0.1
  done
  fail "no 'Starting game!' in $2"
}

window() { xdotool search --name '^Skarrow$' | tail -1; }

"$game/Skarrow" --fps 60 --record "$replay" 2>"$work/stderr" &
game_pid=$!
wait_for_start "$game_pid" "$log"
sleep 0.5

for key in g g Alt_L g d r r f Control_L space v v c c b Control_L b; do hold "$key" 0.2; done
xdotool mousemove_relative -- 40 60
sleep 0.2
xdotool mousedown 1
sleep 0.4
xdotool mouseup 1
xdotool mousemove_relative -- 20 -10
xdotool mousedown 3
sleep 0.4
xdotool mouseup 3

# A focus loss: the mouse is lost, and acquired again with the focus.
xdotool windowminimize "$(window)"
sleep 0.5
xdotool windowmap "$(window)"
xdotool windowactivate --sync "$(window)" 2>/dev/null || true
sleep 0.5
# A display loss: hidden and minimised while unmapped, then shown again (the log's lines of the
# terrain's surfaces come again).
wid=$(window)
xdotool windowunmap "$wid"
xprop -id "$wid" -f _NET_WM_STATE 32a -set _NET_WM_STATE _NET_WM_STATE_HIDDEN
sleep 0.5
xdotool windowmap "$wid"
sleep 0.5
[ "$(grep -c 'Creating another surface..' "$log")" -eq 2 ] ||
  fail "the display loss did not come back in the log: $(cat "$log")"
hold g 0.3
hold Control_L 0.3

quit_with_q "$game_pid"
game_pid=
[ "$quit_status" -eq 0 ] || fail "the recorded run ended with $quit_status: $(cat "$work/stderr")"
[ -s "$replay" ] || fail "no replay"
echo "ok: recorded $(stat -c %s "$replay") bytes"

for threads in 1 8; do
  verdict=$(GAME_STEP_THREADS=$threads "$game/Skarrow" --replay "$replay" --verify) ||
    fail "with $threads library threads: $verdict"
  echo "$verdict" | grep -Eq '^replay .*: [0-9]+ frames, [1-9][0-9]* hashes match$' ||
    fail "the verdict: $verdict"
  echo "ok: $threads library threads: $verdict"
done

# The playback in the window: P holds the picture still, Q ends it.
cp "$log" "$work/recorded.log"
"$game/Skarrow" --replay "$replay" 2>"$work/stderr" &
game_pid=$!
sleep 1.5
kill -0 "$game_pid" 2>/dev/null || fail "the playback ended at once: $(cat "$work/stderr")"
hold p 0.1
sleep 0.3
shot "$work/paused1.png"
sleep 0.5
shot "$work/paused2.png"
moved=$(compare -metric AE "$work/paused1.png" "$work/paused2.png" null: 2>&1 || true)
[ "$moved" = 0 ] || fail "the paused picture moved: $moved pixels"
lit=$(convert "$work/paused1.png" -fill white +opaque black -format '%[fx:int(mean*w*h+0.5)]' info:)
[ "$lit" -gt 1000 ] || fail "no picture in the playback ($lit lit pixels)"
quit_with_q "$game_pid"
game_pid=
[ "$quit_status" -eq 0 ] || fail "the playback ended with $quit_status: $(cat "$work/stderr")"
cmp -s "$log" "$work/recorded.log" || fail "the playback rewrote the recorded run's log"
echo "ok: played back, paused, quit"

[ $# -lt 3 ] || cp "$replay" "$3"
