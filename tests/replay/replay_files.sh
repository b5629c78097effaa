#!/usr/bin/env bash
# replay_files.sh BIN_DIR: the program's answers to replay files it cannot use, end to end and
# without a display: each is refused before anything starts, with one line that says why and
# status 2, and a recording never writes through a link or into what is not a regular file.
set -euo pipefail

bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# expect STATUS LINE ARGS...: the program's status and the first line of its standard error.
expect() {
  local status=$1 line=$2 got=0
  shift 2
  env -u DISPLAY timeout 20 "$bin/Skarrow" "$@" >"$work/stdout" 2>"$work/stderr" || got=$?
  [ "$got" -eq "$status" ] || fail "Skarrow $*: status $got, not $status: $(cat "$work/stderr")"
  [ "$(head -1 "$work/stderr")" = "$line" ] ||
    fail "Skarrow $*: said \"$(head -1 "$work/stderr")\", not \"$line\""
  echo "ok: $*: $line"
}

mkdir "$work/folder.skr"
mkfifo "$work/pipe.skr"
head -c 1048576 /dev/urandom >"$work/garbage.skr"
printf 'SKREPLAY\002\000\000\000\000\000\000\000' >"$work/version2.skr"
echo "the player's own file" >"$work/precious"
ln -s "$work/precious" "$work/link.skr"

cd "$work"
expect 2 "Skarrow: replay missing.skr cannot be read: No such file or directory" \
  --replay missing.skr --verify
expect 2 "Skarrow: replay folder.skr cannot be read: it is not a regular file" \
  --replay folder.skr --verify
expect 2 "Skarrow: replay pipe.skr cannot be read: it is not a regular file" \
  --replay pipe.skr --verify
expect 2 "Skarrow: replay garbage.skr is refused: it is not a Skarrow replay (it does not begin with \"SKREPLAY\")" \
  --replay garbage.skr --verify
expect 2 "Skarrow: replay version2.skr is refused: it is a replay of format version 2, and this program reads version 1" \
  --replay version2.skr --verify
expect 2 "Skarrow: cannot record into link.skr: it is a symbolic link, which a recording never follows" \
  --record link.skr
[ "$(cat precious)" = "the player's own file" ] || fail "the recording wrote through the link"
expect 2 "Skarrow: cannot record into folder.skr: it is not a regular file" --record folder.skr
expect 2 "Skarrow: cannot record into pipe.skr: it is not a regular file" --record pipe.skr
