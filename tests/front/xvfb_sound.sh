#!/usr/bin/env bash
# xvfb_sound.sh BIN_DIR TERRAIN LEVELS
#
# The real game's sound under SDL's disk audio driver, which writes what would be played to a
# file as it plays (run it through tests/xvfb/with-xvfb.sh): in a run that idles and then fires,
# idle play is quiet and the shots and their craters are loud where they were fired; --mute
# writes nothing but silence; a driver that does not exist and a device that fails while playing
# leave the game as it was, its status and its whole log, with one line on standard error at most.
# LEVELS is the sound_levels tool, which prints the file's loudness every 50 ms.
set -euo pipefail

# shellcheck source=program_runs.sh
source "$(dirname "$0")/program_runs.sh" "$1" "$2"
# shellcheck source=../xvfb/game_control.sh
. "$(dirname "$0")/../xvfb/game_control.sh"
levels=$3

readonly kIdleFrom=0.8 kFireAt=2.0 kQuitAt=4.0

calc() { awk "BEGIN { print $* }"; }
# sleep_until START OFFSET: sleeps until OFFSET seconds after the time START (date +%s.%N).
sleep_until() { sleep "$(awk -v s="$1" -v o="$2" -v n="$(date +%s.%N)" \
  'BEGIN { d = s + o - n; print (d > 0 ? d : 0) }')"; }

# play NAME [OPTION]...: a run of a little over four seconds under the sound environment already
# set: idle, then Left Ctrl held for 0.3 s at kFireAt seconds after the start, then Q. Leaves the
# log's body in $work/NAME.log and standard error in $work/NAME.err.
play() {
  local name=$1
  shift
  rm -f "$log"
  "$game/Skarrow" --fps 60 "$@" 2>"$work/$name.err" &
  game_pid=$!
  wait_for 20 started || fail "$name: the game did not start: $(cat "$work/$name.err")"
  local start
  start=$(date +%s.%N)
  sleep_until "$start" "$kFireAt"
  xdotool keydown Control_L
  sleep 0.3
  xdotool keyup Control_L
  sleep_until "$start" "$kQuitAt"
  quit_with_q "$game_pid"
  game_pid=
  [ "$quit_status" -eq 0 ] || fail "$name: exit status $quit_status: $(cat "$work/$name.err")"
  log_ended || fail "$name: the log does not end"
  log_body >"$work/$name.log"
}

# loudest FILE FROM TO: the highest RMS of the 50 ms windows that start between FROM and TO s.
loudest() {
  "$levels" "$1" | awk -v from="$2" -v to="$3" \
    '$1 >= from && $1 < to && $2 > max { max = $2 } END { printf "%.5f\n", max + 0 }'
}

above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# Heard: the game's sound written to a file.
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/heard.raw" play heard
[ ! -s "$work/heard.err" ] || fail "heard: standard error: $(cat "$work/heard.err")"
idle=$(loudest "$work/heard.raw" "$kIdleFrom" "$kFireAt")
shots=$(loudest "$work/heard.raw" "$kFireAt" "$(calc "$kFireAt + 1.5")")
echo "idle play: RMS up to $idle; shots and craters: RMS up to $shots"
above 0.05 "$idle" || fail "idle play is not quiet: RMS $idle"
above "$shots" 0.15 || fail "the shots are not loud: RMS $shots"
above "$shots" "$(calc "$idle * 5")" || fail "the shots are not louder than idle play"

# Muted: a device that plays, and plays silence.
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/muted.raw" play muted --mute
[ -s "$work/muted.raw" ] || fail "muted: the device wrote nothing"
peak=$("$levels" "$work/muted.raw" | awk '$3 > max { max = $3 } END { print max + 0 }')
[ "$peak" = 0 ] || fail "muted, yet a peak of $peak"
cmp -s "$work/heard.log" "$work/muted.log" || fail "muted: the log differs"

# No device: the driver named does not exist.
SDL_AUDIODRIVER=nonesuch play missing
[ "$(wc -l <"$work/missing.err")" -eq 1 ] || fail "missing: standard error: $(cat "$work/missing.err")"
grep -q "^Skarrow: no sound: " "$work/missing.err" || fail "missing: $(cat "$work/missing.err")"
cmp -s "$work/heard.log" "$work/missing.log" || fail "missing: the log differs"

# A device that fails while playing: its writes go to a full disk.
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/full play failing
[ "$(wc -l <"$work/failing.err")" -le 1 ] || fail "failing: standard error: $(cat "$work/failing.err")"
cmp -s "$work/heard.log" "$work/failing.log" || fail "failing: the log differs"
echo "ok: $(cat "$work/missing.err") / $(cat "$work/failing.err")"
