#!/usr/bin/env bash
# command_line.sh BIN_DIR VERSION
#
# The program's own answer to its command line, before anything starts: --help and --version on
# standard output with status 0 (1 with a line on standard error when that output fails); a bad
# option or value as one line naming it, then the usage, on standard error with status 2, and no
# log, no window, no terrain read. Needs no display.
set -euo pipefail

bin_dir=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$bin_dir/Skarrow" "$bin_dir/libGame.so" "$work/"
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# expect STATUS STREAM FIRST_LINE ARGS...: the status, which stream carries the answer (the
# other one stays empty) and that answer's first line.
expect() {
  local status=$1 stream=$2 first=$3
  shift 3
  local got=0
  (cd "$work" && DISPLAY= ./Skarrow "$@" >"$work/out" 2>"$work/err") || got=$?
  local answer="$work/out" other="$work/err"
  [ "$stream" = stderr ] && answer="$work/err" other="$work/out"
  local args="Skarrow $*"
  [ "$got" -eq "$status" ] || fail "$args: status $got, expected $status"
  [ "$(head -1 "$answer")" = "$first" ] || fail "$args: first line '$(head -1 "$answer")'"
  [ ! -s "$other" ] || fail "$args: unexpected output: $(cat "$other")"
  if [ "$status" -eq 2 ]; then
    [ "$(sed -n 2p "$answer")" = "Usage: Skarrow [OPTION]..." ] || fail "$args: no usage"
  fi
  [ ! -e "$work/Error.log" ] || fail "$args: a log was started"
  rm -f "$work/Error.log"
}

expect 0 stdout "Usage: Skarrow [OPTION]..." --help
expect 0 stdout "Skarrow $version" --version
expect 2 stderr "Skarrow: unknown option '--speed'" --speed 2
expect 2 stderr "Skarrow: unexpected argument 'mine.bmp'" mine.bmp
# The whole line is checked before --help or --version acts.
expect 2 stderr "Skarrow: unknown option '--bogus'" --help --bogus
expect 2 stderr "Skarrow: unknown option '--bogus'" --bogus --version
expect 2 stderr "Skarrow: option '--terrain' needs a file name" --terrain
expect 2 stderr "Skarrow: option '--fps' needs a whole number from 0 to 1000, not 'fast'" \
  --fps fast
expect 2 stderr \
  "Skarrow: option '--window' needs a size WIDTHxHEIGHT from 64x64 to 16384x16384, not '0x0'" \
  --window 0x0

# An answer that cannot be written (a full disk, a pipe without a reader) is a failure:
# status 1 and a line on standard error that says which answer and why.
for option in --help --version; do
  got=0
  (cd "$work" && DISPLAY= ./Skarrow "$option" >/dev/full 2>"$work/err") || got=$?
  [ "$got" -eq 1 ] || fail "Skarrow $option >/dev/full: status $got, expected 1"
  [ "$(cat "$work/err")" = "Skarrow: the answer to $option cannot be written: No space left on device" ] ||
    fail "Skarrow $option >/dev/full: standard error '$(cat "$work/err")'"
  got=0
  (cd "$work" && DISPLAY= python3 -c '
import os, signal, sys
reader, writer = os.pipe()
os.close(reader)
os.dup2(writer, 1)
signal.signal(signal.SIGPIPE, signal.SIG_DFL)
os.execv(sys.argv[1], sys.argv[1:])' ./Skarrow "$option" 2>"$work/err") || got=$?
  [ "$got" -eq 1 ] || fail "Skarrow $option into a closed pipe: status $got, expected 1"
  [ "$(cat "$work/err")" = "Skarrow: the answer to $option cannot be written: Broken pipe" ] ||
    fail "Skarrow $option into a closed pipe: standard error '$(cat "$work/err")'"
done

# settings NAME: the program's status and standard error with --config NAME before it starts
# (there is no display) in $got and $work/err.
settings() {
  got=0
  (cd "$work" && DISPLAY= ./Skarrow --config "$1" "${@:2}" >"$work/out" 2>"$work/err") || got=$?
}
# A bad line, or a file that is no small text file, ends the start with status 2 and one line.
printf '# mine\nfps = fast\n' >"$work/bad.conf"
mkfifo "$work/fifo.conf"
head -c 70000 /dev/zero | tr '\0' '#' >"$work/huge.conf"
printf 'fps = 60\n\x7fELF\x01\n' >"$work/binary.conf"
mkdir "$work/folder.conf"
for case in "bad.conf:bad.conf:2: 'fps' needs a whole number from 0 to 1000, not 'fast'" \
  "fifo.conf:Path/File access error: fifo.conf" \
  "huge.conf:Path/File access error: huge.conf (it is 70000 bytes; at most 65536 are read)" \
  "binary.conf:binary.conf:2: the line holds a control character (byte 127)" \
  "folder.conf:Path/File access error: folder.conf"; do
  name=${case%%:*}
  settings "$name"
  [ "$got" -eq 2 ] || fail "--config $name: status $got"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "--config $name: $(cat "$work/err")"
  grep -qF "Skarrow: ${case#*:}" "$work/err" || fail "--config $name: $(cat "$work/err")"
done
cmp -s "$work/bad.conf" <(printf '# mine\nfps = fast\n') || fail "the bad settings file changed"
# An unknown name is one warning, and the start goes on (to the missing display).
printf 'speed = 2\nbind.jump = K\npad.mute = Guide\n' >"$work/unknown.conf"
settings unknown.conf
[ "$got" -eq 1 ] || fail "--config unknown.conf: status $got"
[ "$(head -1 "$work/err")" = "Skarrow: unknown.conf:1: unknown setting 'speed' (ignored)" ] ||
  fail "--config unknown.conf: $(cat "$work/err")"
# The help shows the keys and buttons the settings bind; a missing file is made by a run only.
settings unknown.conf --help
grep -qx "  K                 jump (one jump a press, in mid-air too)" "$work/out" ||
  fail "the help with settings: $(cat "$work/out")"
grep -qx "  Guide                      sound off or on" "$work/out" ||
  fail "the help with settings: no Guide button: $(cat "$work/out")"
settings new/settings.conf --help
[ ! -e "$work/new" ] || fail "--help made a settings file"
settings new/settings.conf
[ -f "$work/new/settings.conf" ] || fail "a run made no settings file: $(cat "$work/err")"
grep -qx "fps = 60" "$work/new/settings.conf" || fail "the new settings file: no fps = 60"
rm -f "$work/Error.log"

[ "$failures" -eq 0 ] || exit 1
echo "ok: the command line's answers"
