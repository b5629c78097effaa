#!/usr/bin/env bash
# place_terrain_test.sh PLACE_TERRAIN_SCRIPT
#
# The build's rule for the program folder's black.bmp, case by case in a scratch folder: the
# default is written where none is or where the one placed before is still untouched, and a
# terrain of the player's own is left alone whatever its age.
set -euo pipefail

script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

printf 'new default' >"$work/default.bmp"
printf 'old default' >"$work/old-default.bmp"
printf 'my own map' >"$work/mine.bmp"

# arrange CASE: sets up the program folder and the record of what was placed before.
arrange() {
  rm -rf "$work/bin" "$work/placed.bmp"
  mkdir "$work/bin"
  case $1 in
    missing) ;;
    untouched-old-default)
      cp "$work/old-default.bmp" "$work/bin/black.bmp"
      cp "$work/old-default.bmp" "$work/placed.bmp" ;;
    already-default) cp "$work/default.bmp" "$work/bin/black.bmp" ;;
    own) cp "$work/mine.bmp" "$work/bin/black.bmp" ;;
    own-older-than-default)
      cp "$work/old-default.bmp" "$work/placed.bmp"
      cp "$work/mine.bmp" "$work/bin/black.bmp"
      touch -d '2001-01-01' "$work/bin/black.bmp" ;;
    own-without-record-old-default) cp "$work/old-default.bmp" "$work/bin/black.bmp" ;;
    own-link)
      cp "$work/old-default.bmp" "$work/placed.bmp"
      ln -s "$work/old-default.bmp" "$work/bin/black.bmp" ;;
  esac
}

# CASE  expected content of bin/black.bmp afterwards
while read -r name expected; do
  arrange "$name"
  cmake -DDEFAULT="$work/default.bmp" -DTARGET="$work/bin/black.bmp" \
    -DRECORD="$work/placed.bmp" -P "$script" >/dev/null || fail "$name: the rule failed"
  got=$(cat "$work/bin/black.bmp")
  [ "$got" = "$(cat "$work/$expected")" ] || fail "$name: black.bmp holds '$got'"
  # The default stays recognisable next time only when it is what the folder holds.
  if [ "$expected" = default.bmp ]; then
    cmp -s "$work/placed.bmp" "$work/default.bmp" || fail "$name: the record is not the default"
  fi
  [ ! -e "$work/bin/black.bmp.part" ] || fail "$name: a temporary file was left"
  echo "ok: $name"
done <<'CASES'
missing default.bmp
untouched-old-default default.bmp
already-default default.bmp
own mine.bmp
own-older-than-default mine.bmp
own-without-record-old-default old-default.bmp
own-link old-default.bmp
CASES
[ -L "$work/bin/black.bmp" ] || fail "own-link: the link was replaced"
