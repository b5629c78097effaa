#!/usr/bin/env bash
# run_tests_test.sh SCRIPT
#
# tools/run-tests.sh, the quiet runner of `make test`, over a stand-in for make whose targets
# print what ctest and a build print: each row runs it on one set of stages and checks the
# terminal's closing line, the lines it shows and hides, the status and the logs.
set -euo pipefail

script=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The stand-in make: target T prints $work/outputs/T and exits with the number in
# $work/outputs/T.status (0 without one).
cat >"$work/make" <<'FAKE'
#!/usr/bin/env bash
target=${!#}
cat "$OUTPUTS/$target" 2>/dev/null || true
exit "$(cat "$OUTPUTS/$target.status" 2>/dev/null || echo 0)"
FAKE
chmod +x "$work/make"

# ctest_output PASSED FAILED SKIPPED: ctest's lines for a run with that many of each; every
# failed test prints "output of failed test N", every passed one "output of passed test N".
ctest_output() {
  local passed=$1 failed=$2 skipped=$3 total=$(($1 + $2 + $3)) n=0
  echo "Test project /somewhere"
  for ((i = 1; i <= passed; i++)); do
    n=$((n + 1))
    echo "    Start $n: passing.$i"
    echo "$n/$total Test #$n: passing.$i .........   Passed    0.01 sec"
  done
  for ((i = 1; i <= skipped; i++)); do
    n=$((n + 1))
    echo "$n/$total Test #$n: skipping.$i ........***Skipped   0.01 sec"
  done
  for ((i = 1; i <= failed; i++)); do
    n=$((n + 1))
    echo "    Start $n: failing.$i"
    echo "$n/$total Test #$n: failing.$i .........***Failed    0.01 sec"
    echo "output of failed test $i"
    # A test's own output that looks like ctest's summary counts for nothing.
    echo "100% tests passed, 0 tests failed out of 999"
    echo
  done
  echo
  echo "$(((total - failed) * 100 / total))% tests passed, $failed tests failed out of $total"
  echo
  echo "Total Test time (real) =   0.05 sec"
  if [ "$skipped" -gt 0 ]; then
    echo
    echo "The following tests did not run:"
    for ((i = 1; i <= skipped; i++)); do printf '\t  %d - skipping.%d (Skipped)\n' "$i" "$i"; done
  fi
  if [ "$failed" -gt 0 ]; then
    echo
    echo "The following tests FAILED:"
    for ((i = 1; i <= failed; i++)); do printf '\t  %d - failing.%d (Failed)\n' "$i" "$i"; done
    echo "Errors while running CTest"
  fi
}

failures=0
fail() {
  echo "FAIL: $row: $*" >&2
  echo "--- what it printed:" >&2
  sed -n '1,40s/^/  | /p' "$work/terminal" >&2
  failures=$((failures + 1))
}

# stage NAME STATUS [OUTPUT...]: what the stand-in prints for stage-NAME, and its status.
stage() {
  local name=$1 status=$2
  shift 2
  printf '%s\n' "$@" >"$work/outputs/stage-$name"
  echo "$status" >"$work/outputs/stage-$name.status"
}

# expect STATUS "CLOSING LINE" STAGES...: runs the runner on STAGES; its status and its last
# line must be these.
expect() {
  local status=$1 closing=$2
  shift 2
  local got=0
  rm -rf "$work/build"
  MAKE="$work/make" OUTPUTS="$work/outputs" "$script" "$work/build" "$@" >"$work/terminal" 2>&1 ||
    got=$?
  [ "$got" -eq "$status" ] || fail "status $got, expected $status"
  [ "$(tail -n 1 "$work/terminal")" = "$closing" ] || fail "last line is not '$closing'"
}
shows() { grep -qF -- "$1" "$work/terminal" || fail "does not show '$1'"; }
hides() { ! grep -qF -- "$1" "$work/terminal" || fail "shows '$1'"; }
logged() { grep -qF -- "$2" "$work/build/make-test-$1.log" || fail "make-test-$1.log lacks '$2'"; }

new_row() {
  row=$1
  rm -rf "$work/outputs"
  mkdir "$work/outputs"
}

new_row "every stage passes"
stage one 0 "building one" "$(ctest_output 3 0 0)"
stage two 0 "$(ctest_output 2 0 0)"
expect 0 "5 passed, 0 failed" one two
shows "make test: one: 3 passed, 0 failed in "
shows " s ($work/build/make-test-one.log)"
shows "make test: one 3 passed, 0 failed; two 2 passed, 0 failed ("
hides "building one"
logged one "building one"
logged one "3/3 Test #3: passing.3"

new_row "a failed test: its output is shown, the passed ones' is not, and the next stage runs"
stage one 8 "$(ctest_output 2 1 0)"
stage two 0 "$(ctest_output 4 0 0)"
expect 1 "6 passed, 1 failed" one two
shows "make test: one: 2 passed, 1 failed"
shows "3/3 Test #3: failing.1 .........***Failed"
shows "output of failed test 1"
shows "The following tests FAILED:"
hides "passing.1 ..."
shows "make test: two: 4 passed, 0 failed"
shows "make test: one 2 passed, 1 failed; two 4 passed, 0 failed ("

new_row "skipped tests are neither passed nor failed"
stage one 0 "$(ctest_output 2 0 1)"
expect 0 "2 passed, 0 failed" one
shows "make test: one: 2 passed, 0 failed, 1 skipped in "
shows "make test: one 2 passed, 0 failed, 1 skipped ("

new_row "a build that fails before its tests counts as one failure and shows its error"
stage one 2 "[ 10%] Building CXX object a.o" "a.cpp:3:1: error: expected ';'" "gmake: *** Error 2"
stage two 0 "$(ctest_output 1 0 0)"
expect 1 "1 passed, 1 failed" one two
shows "make test: one: 0 passed, 1 failed (it failed before its tests ran, status 2) in "
shows "a.cpp:3:1: error: expected ';'"
hides "Building CXX object"

new_row "a stage that fails after its tests passed counts as one failure"
stage one 1 "$(ctest_output 2 0 0)" "leak reported after the tests"
expect 1 "2 passed, 1 failed" one
shows "leak reported after the tests"

new_row "a long failure is cut short on the terminal and kept whole in the log"
stage one 8 "1/1 Test #1: failing.1 .........***Failed    0.01 sec" \
  "$(seq -f "output line %g" 1 500)" "" "0% tests passed, 1 tests failed out of 1"
expect 1 "0 passed, 1 failed" one
shows "output line 199"
hides "output line 200"
shows "... 301 more lines in $work/build/make-test-one.log"
logged one "output line 500"

new_row "packages that cannot be installed end the run before any stage"
stage one 0 "$(ctest_output 1 0 0)"
printf 'E: Unable to locate package x\n' >"$work/outputs/deps"
echo 100 >"$work/outputs/deps.status"
expect 1 "  E: Unable to locate package x" one
hides "make test: one"

[ "$failures" -eq 0 ] || exit 1
echo "ok: every row"
