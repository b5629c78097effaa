#!/usr/bin/env bash
# process_faults.sh BIN_DIR TERRAIN
#
# The real program against faults of its process and surroundings, without an X server: no
# display to open, the signals that end a run, a file-size limit on the log, and no /proc to
# find the program's folder by. The runs share one copy of BIN_DIR's program and library with
# TERRAIN as black.bmp; every wait is bounded.
set -euo pipefail
set -m  # background runs keep SIGINT, which a shell without job control would have them ignore
source "$(dirname "$0")/program_runs.sh" "$1" "$2"

# No display: the start-up fails at the display, logs why and ends with status 1.
for case in "unset" "no server"; do
  rm -f "$log"
  status=0
  if [ "$case" = unset ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$game/Skarrow" \
      2>"$work/stderr" || status=$?
    reason="DISPLAY is not set"
  else
    # A display number that no server of this machine serves.
    env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:6543 timeout 20 "$game/Skarrow" \
      2>"$work/stderr" || status=$?
    reason="the X server at DISPLAY=:6543 cannot be reached or refused the connection"
  fi
  [ "$status" -eq 1 ] || fail "no display ($case): exit status $status"
  grep -q "No display could be opened: $reason" "$work/stderr" ||
    fail "no display ($case): standard error: $(cat "$work/stderr")"
  expected="Entering DirectDraw Initialization..
Starting DirectDraw..
Error no: -2147467259
No display could be opened: $reason
$shutdown_lines"
  diff <(echo "$expected") <(log_body) || fail "no display ($case): the log differs"
  log_ended || fail "no display ($case): the log does not end"
  echo "ok: no display ($case): status 1, logged"
done

# No font on the machine: the frame loop's set-up fails; the log and the terminal say so in words.
rm -f "$log"
printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' >"$work/no-fonts.conf"
status=0
FONTCONFIG_FILE="$work/no-fonts.conf" SDL_VIDEODRIVER=offscreen timeout 20 "$game/Skarrow" \
  2>"$work/stderr" || status=$?
[ "$status" -eq 1 ] || fail "no font: exit status $status"
no_font="No font file of this machine matches the font Terminal"
log_body | grep -qx "$no_font" || fail "no font: the log says: $(log_body | grep -A1 'Error no')"
grep -qx "Skarrow: $no_font (error -2147467259; see $log)" "$work/stderr" ||
  fail "no font: standard error: $(cat "$work/stderr")"
echo "ok: no font: status 1, logged in words"

# A driver the user chose is used as it is, even one that shows nothing; the signals that end
# a run all shut it down normally, with the whole log and status 0.
for signal in TERM INT HUP; do
  rm -f "$log"
  SDL_VIDEODRIVER=offscreen "$game/Skarrow" 2>"$work/stderr" &
  game_pid=$!
  wait_for 20 started || fail "SIG$signal: the game did not start: $(cat "$work/stderr")"
  kill -s "$signal" "$game_pid"
  finish "SIG$signal" 0
  diff <(log_body | sed -n '/^Quitting game..$/,$p') <(echo "$shutdown_lines") ||
    fail "SIG$signal: the shutdown lines differ"
  echo "ok: SIG$signal: status 0 and the whole log"
done

# SIGTERM in the middle of the largest terrain's load (32767 x 32767, a sparse file of 3.2 GB
# that takes no disk): the load is given up at once, not after its seconds of reading, and the
# run shuts down as after a quit, with status 0 and the whole log.
rm -f "$log"
python3 -c '
import struct, sys
side = 32767
row = (side * 3 + 3) // 4 * 4
with open(sys.argv[1], "wb") as f:
    f.write(b"BM" + struct.pack("<IHHI", 0, 0, 0, 54) +
            struct.pack("<IiiHHIIiiII", 40, side, side, 1, 24, 0, 0, 0, 0, 0, 0))
    f.truncate(54 + row * side)' "$work/huge.bmp"
loading() { grep -q "Creating Terrain surface from bitmap.." "$log" 2>/dev/null; }
SDL_VIDEODRIVER=offscreen "$game/Skarrow" --terrain "$work/huge.bmp" 2>"$work/stderr" &
game_pid=$!
wait_for 20 loading || fail "SIGTERM in a load: the load did not start: $(cat "$work/stderr")"
kill -s TERM "$game_pid"
signalled=$(date +%s%N)
finish "SIGTERM in a load" 0
echo "SIGTERM in a load: ended $(( ($(date +%s%N) - signalled) / 1000000 )) ms after the signal"
diff <(log_body | sed -n '/^Creating Terrain surface from bitmap..$/,$p') \
  <(printf 'Creating Terrain surface from bitmap..\n%s\n' "$shutdown_lines") ||
  fail "SIGTERM in a load: the load went on, or the shutdown lines differ"
echo "ok: SIGTERM in a load: given up, status 0 and the whole log"

# A file-size limit below the log's length: the failing write is an error the program reports,
# never a SIGXFSZ that kills it.
rm -f "$log"
status=0
SDL_VIDEODRIVER=offscreen timeout 20 prlimit --fsize=600 "$game/Skarrow" 2>"$work/stderr" ||
  status=$?
[ "$status" -eq 2 ] || fail "file-size limit: exit status $status"
grep -q "Error.log cannot be written.*File too large" "$work/stderr" ||
  fail "file-size limit: standard error: $(cat "$work/stderr")"
echo "ok: file-size limit: status 2, reported on standard error"

# Standard error a pipe whose reader is gone (a closed connection is the same to the program):
# the failing write is no SIGPIPE that kills the program, so the run still ends with its log.
rm -f "$log"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 python3 -c '
import os, signal, sys
reader, writer = os.pipe()
os.close(reader)
os.dup2(writer, 2)
signal.signal(signal.SIGPIPE, signal.SIG_DFL)
os.execv(sys.argv[1], sys.argv[1:])' "$game/Skarrow" || status=$?
[ "$status" -eq 1 ] || fail "standard error without a reader: exit status $status"
log_ended || fail "standard error without a reader: the log does not end"
echo "ok: standard error without a reader: status 1 and the whole log"

# No /proc (a private mount namespace with an empty /proc over it): the program's folder cannot
# be found, which ends the start-up before any file is read or written, in that folder or the
# working one. AddressSanitizer's run time itself needs /proc, so an instrumented build skips it.
if nm -D "$game/Skarrow" 2>/dev/null | grep ' __asan_init' >/dev/null; then
  echo "skipped: no /proc (the sanitizer's run time needs /proc)"
elif unshare -r -m true 2>/dev/null; then
  rm -f "$log"
  mkdir "$work/elsewhere"
  cp "$game/libGame.so" "$work/elsewhere/"
  status=0
  (cd "$work/elsewhere" &&
    timeout 20 unshare -r -m sh -c 'mount -t tmpfs none /proc && exec "$0"' "$game/Skarrow") \
    2>"$work/stderr" || status=$?
  [ "$status" -eq 2 ] || fail "no /proc: exit status $status"
  grep -q "The program's own folder cannot be found" "$work/stderr" ||
    fail "no /proc: standard error: $(cat "$work/stderr")"
  [ ! -e "$log" ] && [ ! -e "$work/elsewhere/Error.log" ] || fail "no /proc: a log was written"
  echo "ok: no /proc: status 2, no log anywhere"
else
  echo "skipped: no /proc (no private mount namespace on this machine)"
fi
