#!/usr/bin/env bash
# sdl_smoke.sh PROGRAM: run under tests/xvfb/with-xvfb.sh. Starts the smoke program, checks a
# screenshot for its frame (scaled 1:1 and centred on the 1024 x 768 screen), sends the key Q and
# expects the program to report scan code 16 and end with status 0. Every wait is bounded.
set -u
program=$1
workdir=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$workdir"
}
trap cleanup EXIT

fail() {
  echo "sdl_smoke: $*" >&2
  cat "$workdir/log" >&2
  exit 1
}

"$program" >"$workdir/log" 2>&1 &
pid=$!
for _ in $(seq 100); do
  grep -q FLIPPED "$workdir/log" && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended before it showed a frame"
  sleep 0.1
done
grep -q FLIPPED "$workdir/log" || fail "no frame within 10 seconds"
sleep 1  # the window manager places the window; a few more frames reach the screen

xwd -root -silent -out "$workdir/shot.xwd" || fail "no screenshot"
pixel() {
  convert "xwd:$workdir/shot.xwd" -crop "1x1+$1+$2" -depth 8 rgb:- | od -An -tu1 | xargs
}
# The 640 x 480 picture lies at (192, 144) to (832, 624).
check() {
  local got
  got=$(pixel "$1" "$2")
  [ "$got" = "$3" ] || fail "pixel ($1, $2) is '$got', expected '$3' ($4)"
}
check 352 384 "255 0 0" "left half red"
check 672 384 "0 255 0" "right half green"
check 197 149 "0 0 255" "blue box at the picture's corner"
check 100 100 "0 0 0" "black border outside the picture"
check 831 623 "0 255 0" "last pixel of the picture"
check 832 624 "0 0 0" "first pixel past the picture"

xdotool keydown q && sleep 0.2 && xdotool keyup q
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the key did not end the program within 10 seconds"
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
grep -q "KEY 16" "$workdir/log" || fail "the callback did not see Q (scan code 16)"
echo "sdl_smoke: frame on screen, key reached the callback"
