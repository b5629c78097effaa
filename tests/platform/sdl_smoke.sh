#!/usr/bin/env bash
# sdl_smoke.sh PROGRAM [SCENE]: run under tests/xvfb/with-xvfb.sh. Starts the smoke program,
# checks screenshots for its frame (left half red, right half green, a blue box at the corner)
# where SCENE expects it, sends the key Q and expects the program to report scan code 16 and end
# with status 0. Every wait is bounded. The scenes:
#   desktop       (the default) the whole 1024 x 768 screen: the picture 1:1, centred
#   small-screen  a 600 x 400 screen: the picture shrunk to 533 x 400, centred
#   window        a resizable window on a 1400 x 1100 screen without a window manager, at
#                 1300 x 1000 (scale 2), then resized to 700 x 500 (scale 1) and 400 x 240
#                 (shrunk to 320 x 240)
set -u
program=$1
scene=${2:-desktop}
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

arguments=()
[ "$scene" = window ] && arguments=(--window 1300x1000)
"$program" "${arguments[@]}" >"$workdir/log" 2>&1 &
pid=$!
for _ in $(seq 100); do
  grep -q FLIPPED "$workdir/log" && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended before it showed a frame"
  sleep 0.1
done
grep -q FLIPPED "$workdir/log" || fail "no frame within 10 seconds"
sleep 1  # the window manager places the window; a few more frames reach the screen

screenshot() { xwd -root -silent -out "$workdir/shot.xwd" || fail "no screenshot"; }
pixel() {
  convert "xwd:$workdir/shot.xwd" -crop "1x1+$1+$2" -depth 8 rgb:- | od -An -tu1 | xargs
}
check() {  # check X Y "R G B" WHAT: a pixel of the last screenshot
  local got
  got=$(pixel "$1" "$2")
  [ "$got" = "$3" ] || fail "$scene: pixel ($1, $2) is '$got', expected '$3' ($4)"
}

# The picture at (LEFT, TOP) with its size W x H on the screen, sampled away from its edges,
# where a shrunk picture blends neighbouring colours.
check_picture() {  # check_picture LEFT TOP W H
  local left=$1 top=$2 width=$3 height=$4
  local middle=$((top + height / 2))
  check $((left + width / 4)) "$middle" "255 0 0" "left half red"
  check $((left + width * 3 / 4)) "$middle" "0 255 0" "right half green"
  check $((left + width / 64)) $((top + height / 48)) "0 0 255" "blue box at the picture's corner"
  check $((left - 4)) "$middle" "0 0 0" "black border left of the picture"
  check $((left + width + 3)) "$middle" "0 0 0" "black border right of the picture"
}

case $scene in
  desktop)
    screenshot
    # The 640 x 480 picture lies at (192, 144) to (832, 624).
    check_picture 192 144 640 480
    check 100 100 "0 0 0" "black border outside the picture"
    check 831 623 "0 255 0" "last pixel of the picture"
    check 832 624 "0 0 0" "first pixel past the picture"
    ;;
  small-screen)
    screenshot
    check_picture 33 0 533 400
    ;;
  window)
    wid=$(xdotool search --onlyvisible --name '^Skarrow$' | tail -1)
    [ -n "$wid" ] || fail "no window named Skarrow"
    # without a window manager the window keeps the place SDL gave it: centred on the screen
    read -r left top < <(xwininfo -id "$wid" | awk '/Absolute upper-left X/ { x = $NF }
      /Absolute upper-left Y/ { print x, $NF }')
    [ "$left $top" = "50 50" ] || fail "window at $left, $top, expected 50, 50"
    screenshot
    check_picture $((left + 10)) $((top + 20)) 1280 960
    xdotool windowsize "$wid" 700 500
    sleep 0.5
    screenshot
    check_picture $((left + 30)) $((top + 10)) 640 480
    xdotool windowsize "$wid" 400 240
    sleep 0.5
    screenshot
    check_picture $((left + 40)) "$top" 320 240
    xdotool windowfocus --sync "$wid"
    ;;
  *) fail "unknown scene $scene" ;;
esac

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
grep -q "KEY Q" "$workdir/log" || fail "the input did not see Q"
echo "sdl_smoke: $scene: frame on screen, key reached the callback"
