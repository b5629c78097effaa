#!/usr/bin/env bash
# installed_game.sh BUILD_DIR
#
# The installed copy as a player meets it (run it through tests/xvfb/with-xvfb.sh): installs
# BUILD_DIR into a temporary prefix, makes the prefix read-only and starts the launcher
# P/bin/skarrow from inside it with a home folder of its own. The game must show its picture,
# quit with Q and status 0, leave the prefix as it was, and keep its full log in the user's
# state folder: ~/.local/state/skarrow/ by default, $XDG_STATE_HOME/skarrow/ when that is set to
# an absolute path (a relative one does not count).
set -euo pipefail

build=$1
work=$(mktemp -d)
prefix="$work/prefix"
game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=../xvfb/game_control.sh
. "$(dirname "$0")/../xvfb/game_control.sh"

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "$(cat "$work/install.log")"
for file in bin/skarrow lib/skarrow/Skarrow lib/skarrow/libGame.so lib/skarrow/black.bmp \
  share/applications/skarrow.desktop share/icons/hicolor/scalable/apps/skarrow.svg; do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
done
"$build/tools/make_terrain" "$work/default.bmp" >/dev/null
cmp -s "$prefix/lib/skarrow/black.bmp" "$work/default.bmp" ||
  fail "the installed terrain is not the default one"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/skarrow.desktop" || fail "the desktop entry"
fi

chmod -R a-w "$prefix"
# Even where the permissions do not stop a writer (root), a write would show here.
listing() { find "$prefix" -printf '%p %s %T@\n' | sort; }
listing >"$work/before"

# The launcher passes its options on, and its help names it and the player's folders.
[ "$("$prefix/bin/skarrow" --version)" = "$("$build/bin/Skarrow" --version)" ] ||
  fail "--version through the launcher"
help=$(env -u XDG_STATE_HOME -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME=/home/player \
  "$prefix/bin/skarrow" -h)
for line in "Usage: skarrow [OPTION]..." "  the log          /home/player/.local/state/skarrow/Error.log" \
  "  saved files      /home/player/.local/share/skarrow" "  Q, Escape         quit"; do
  grep -qxF -- "$line" <<<"$help" || fail "no line '$line' in the launcher's help: $help"
done

# The state folder is made only for the launcher's own log: --help, --version and a --log of the
# player's own need none, even where none can be made (under a file, not even root can).
: >"$work/a-file"
# without_state STATUS ARGS...: the launcher's status with no state folder to be had.
without_state() {
  local expected=$1 got=0
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_STATE_HOME="$work/a-file/state" \
    XDG_CONFIG_HOME="$work/config" \
    "$prefix/bin/skarrow" "$@" >"$work/stdout" 2>"$work/stderr" || got=$?
  [ "$got" -eq "$expected" ] ||
    fail "skarrow $* without a state folder: status $got: $(cat "$work/stderr")"
}
without_state 0 --help
without_state 0 --fps 60 --version
# The player's own log, which says why the game could not start: there is no display.
without_state 1 --log "$work/own.log"
grep -q "No display could be opened" "$work/own.log" ||
  fail "the player's own log: $(cat "$work/own.log")"
without_state 1 --log="$work/own.log"
# A terrain named --version is no option: the launcher's log is needed, and cannot be made.
without_state 1 --terrain --version
grep -q "cannot make the folder $work/a-file/state/skarrow for the log" "$work/stderr" ||
  fail "a terrain named --version: $(cat "$work/stderr")"
echo "ok: no state folder for --help, --version and the player's own log"

# play STATE_FOLDER [ENV...]: starts the launcher with a fresh home, waits for the picture,
# quits with Q and checks the status and the log in STATE_FOLDER/skarrow/.
play() {
  local state=$1
  shift
  rm -rf "$work/home"
  mkdir "$work/home"
  (cd "$prefix/lib/skarrow" && exec env -u XDG_STATE_HOME -u XDG_CONFIG_HOME HOME="$work/home" "$@" \
    "$prefix/bin/skarrow") 2>"$work/stderr" &
  game_pid=$!
  local log="$state/skarrow/Error.log"
  for _ in $(seq 100); do
    grep -qs 'Starting game!' "$log" && break
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended at start-up: $(cat "$work/stderr")"
    sleep 0.1
  done
  grep -qs 'Starting game!' "$log" || fail "no 'Starting game!' in $log"
  sleep 1
  # The picture is on the 1024 x 768 screen: the terrain's top-left corner at (192, 144) is not
  # the window manager's background.
  xwd -root -silent -out "$work/shot.xwd"
  local lit
  lit=$(convert "xwd:$work/shot.xwd" -crop 640x480+192+144 +repage -fill white +opaque black \
    -format '%[fx:int(mean*w*h+0.5)]' info:)
  [ "$lit" -gt 1000 ] || fail "no picture on the screen ($lit lit pixels)"

  quit_with_q "$game_pid"
  game_pid=
  [ "$quit_status" -eq 0 ] || fail "exit status $quit_status: $(cat "$work/stderr")"
  [ "$(tr -d '\r' <"$log" | tail -2 | head -1)" = "Game end." ] || fail "the log: $(cat "$log")"
  [ "$(wc -l <"$log")" -eq 47 ] || fail "the log has $(wc -l <"$log") lines"
  echo "ok: played, quit with 0, the log in $log"

  # The run was recorded beside the log, and its replay verifies without touching that log.
  local replays
  replays=$(find "$state/skarrow/replays" -name '*.skr' 2>/dev/null)
  [ "$(echo "$replays" | grep -c .)" -eq 1 ] || fail "not one replay in $state/skarrow/replays: $replays"
  cp "$log" "$work/log.before"
  local verdict
  verdict=$(env -u XDG_STATE_HOME HOME="$work/home" "$@" "$prefix/bin/skarrow" --replay "$replays" --verify) ||
    fail "the replay does not verify: $verdict"
  echo "$verdict" | grep -Eq '^replay .*: [0-9]+ frames, [0-9]+ hashes match$' || fail "the verdict: $verdict"
  cmp -s "$log" "$work/log.before" || fail "verifying the replay rewrote the log"
  echo "ok: $verdict"
}

play "$work/home/.local/state"
play "$work/state" XDG_STATE_HOME="$work/state"
play "$work/home/.local/state" XDG_STATE_HOME=relative/state

# The launcher keeps the last 20 replays: a run prunes the folder down to 19 before it adds
# its own, the oldest first. (This run has no display, so it fails at start-up and its own
# replay, which holds nothing, is not kept.)
replays=$work/state/skarrow/replays
for day in $(seq 10 34); do : >"$replays/202001${day}-120000-1.skr"; done
env -u DISPLAY XDG_STATE_HOME="$work/state" "$prefix/bin/skarrow" 2>/dev/null && fail "a run without a display started"
[ "$(ls "$replays" | wc -l)" -eq 19 ] || fail "$(ls "$replays" | wc -l) replays kept, not 19: $(ls "$replays")"
[ ! -e "$replays/20200116-120000-1.skr" ] && [ -e "$replays/20200117-120000-1.skr" ] ||
  fail "the pruning did not take the oldest: $(ls "$replays")"
echo "ok: the replays pruned to the newest 19 before a run"

# cpu_ms PID: the process's processor time so far, in milliseconds.
cpu_ms() {
  local fields
  read -r -a fields <"/proc/$1/stat"
  echo $(((fields[13] + fields[14]) * 1000 / $(getconf CLK_TCK)))
}

# The keys around the game: the steady 60 frames a second of the settings file that the first
# run makes leave the processor mostly idle, P stops the picture, F12 and F2 save into
# ~/.local/share/skarrow/, V is written back into the settings, Escape quits with the whole log.
play_keys() {
  rm -rf "$work/home"
  mkdir "$work/home"
  (cd "$prefix/lib/skarrow" &&
    exec env -u XDG_STATE_HOME -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$work/home" \
    "$prefix/bin/skarrow") 2>"$work/stderr" &
  game_pid=$!
  local log="$work/home/.local/state/skarrow/Error.log" saves="$work/home/.local/share/skarrow"
  for _ in $(seq 100); do
    grep -qs 'Starting game!' "$log" && break
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended at start-up: $(cat "$work/stderr")"
    sleep 0.1
  done
  sleep 1
  local before after
  before=$(cpu_ms "$game_pid")
  sleep 2
  after=$(cpu_ms "$game_pid")
  # Uncapped, a software-rendered frame loop takes the whole of a core.
  [ $((after - before)) -lt 1500 ] || fail "$((after - before)) ms of processor time in 2 s"

  press() { xdotool keydown "$1"; sleep 0.2; xdotool keyup "$1"; sleep 0.3; }
  press p
  xwd -root -silent -out "$work/paused1.xwd"
  sleep 0.5
  xwd -root -silent -out "$work/paused2.xwd"
  cmp -s "$work/paused1.xwd" "$work/paused2.xwd" || fail "the picture moved while paused"
  press p
  press F12
  press F2
  press v
  ls "$saves"/screenshot-*.png >/dev/null 2>&1 || fail "no screenshot in $saves: $(ls -a "$saves" 2>&1)"
  ls "$saves"/terrain-*.bmp >/dev/null 2>&1 || fail "no terrain in $saves: $(ls -a "$saves" 2>&1)"
  [ "$(identify -format '%w x %h' "$saves"/screenshot-*.png)" = "640 x 480" ] ||
    fail "the screenshot is not 640 x 480"
  [ "$(identify -format '%w x %h' "$saves"/terrain-*.bmp)" = "1280 x 960" ] ||
    fail "the saved terrain is not 1280 x 960"

  quit_with_q "$game_pid" Escape
  game_pid=
  [ "$quit_status" -eq 0 ] || fail "exit status $quit_status: $(cat "$work/stderr")"
  [ "$(wc -l <"$log")" -eq 47 ] || fail "the log has $(wc -l <"$log") lines"
  local settings="$work/home/.config/skarrow/settings.conf"
  grep -qx "fps = 60" "$settings" || fail "the settings file: $(cat "$settings" 2>&1)"
  grep -qx "vsync = on" "$settings" || fail "vsync not written back: $(cat "$settings")"
  grep -qx "# bind.quit = Q, Escape" "$settings" || fail "the settings' comments went"
  echo "ok: 60 frames a second, P paused, F12 and F2 saved, V written back, Escape quit"
}
play_keys

listing | diff "$work/before" - || fail "the game wrote into the installed prefix"
echo "ok: the prefix is unchanged"
