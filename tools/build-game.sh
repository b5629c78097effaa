#!/usr/bin/env bash
# build-game.sh BUILD_DIR JOBS
#
# What `make run` does before it starts the game, quietly: installs the packages the game needs
# (none of the test tools), configures BUILD_DIR (without the tests, unless it was configured
# before) and builds only the program, the library and the terrain. Everything the package
# manager and the build say goes to BUILD_DIR/make-run.log, whose path is printed once; when a
# step fails, its name and the log's error lines (or its end) go to the terminal and the status
# is the step's.
set -euo pipefail

build=$1
jobs=$2
here=$(dirname "$0")
mkdir -p "$build"
log="$build/make-run.log"
: >"$log"
echo "make run: building the game; the details go to $log"

step() {  # step DESCRIPTION COMMAND...
  local description=$1
  shift
  echo "== $description: $*" >>"$log"
  local status=0
  "$@" </dev/null >>"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "make run: $description failed (status $status); from $log:" >&2
    # A parallel build goes on after the first error, so that error may lie far from the end.
    grep -E -m 40 '(error:|Error [0-9]|CMake Error|^E: )' "$log" >&2 || tail -n 30 "$log" >&2
    exit "$status"
  fi
}

# A first configuration leaves the tests out, so that their packages are not needed; one made
# by `make test` keeps them.
configure_options=(-DCMAKE_BUILD_TYPE=Release)
[ -f "$build/CMakeCache.txt" ] || configure_options+=(-DSKARROW_TESTS=OFF)

step "installing the game's packages" "$here/install-deps.sh" game
step "configuring" cmake -S "$here/.." -B "$build" "${configure_options[@]}"
step "building" cmake --build "$build" -j "$jobs" --target Skarrow Game terrain
