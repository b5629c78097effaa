#!/usr/bin/env bash
# library_package.sh BUILD_DIR SOURCE_DIR
#
# The library as a package others build on: installs BUILD_DIR into a temporary prefix, builds
# the example SOURCE_DIR/examples/headless_world.c against that copy twice, with CMake's
# find_package and with the compiler and pkg-config alone, and runs both without
# LD_LIBRARY_PATH: each must print the pinned result. CC, CFLAGS and LDFLAGS, when set, build
# the example (the sanitizer build passes its own).
set -euo pipefail

build=$(realpath "$1")
source=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cc=${CC:-cc}
cflags=${CFLAGS:-}
ldflags=${LDFLAGS:-}
expected="130 particles, 1 forces, hash 604ef160e51b95c0"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "$(cat "$work/install.log")"
cmp -s "$prefix/include/skarrow/game.h" "$source/game/include/game/game.h" ||
  fail "the installed header is not game/include/game/game.h"

# run NAME PROGRAM: the program's answer must be the pinned one, with no library path set.
run() {
  local answer
  answer=$(env -u LD_LIBRARY_PATH "$2") || fail "$1: the example failed: $answer"
  [ "$answer" = "$expected" ] || fail "$1: the example printed '$answer', not '$expected'"
  echo "ok: $1: $answer"
}

# With find_package, configured as a project of its own.
cmake -S "$source/examples" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$cflags -Wall -Wextra -Werror" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >"$work/cmake.log" 2>&1 ||
  fail "find_package: $(tail -20 "$work/cmake.log")"
cmake --build "$work/cmake" >>"$work/cmake.log" 2>&1 || fail "find_package build: $(tail -20 "$work/cmake.log")"
run "find_package" "$work/cmake/headless_world"

# With pkg-config, as strict C11.
flags=$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs skarrow-game) ||
  fail "pkg-config does not know skarrow-game"
# shellcheck disable=SC2086  # the flags are words
"$cc" -std=c11 -pedantic -Wall -Wextra -Werror $cflags "$source/examples/headless_world.c" \
  -o "$work/headless_world" $ldflags $flags || fail "the pkg-config build"
run "pkg-config" "$work/headless_world"
