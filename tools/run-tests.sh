#!/usr/bin/env bash
# run-tests.sh BUILD_DIR STAGE...
#
# What `make test` and `make test-STAGE` show. First the packages (the Makefile's `deps`), then
# each STAGE in turn (its `stage-STAGE` target: configure, build, ctest), every one with its whole
# output in BUILD_DIR/make-test-STAGE.log. The terminal gets one line a stage with its counts and,
# for a failed stage, the failed tests' output or else the build's error lines; then one line for
# the whole run and, last and alone, "N passed, M failed"; skipped tests are neither, and each
# stage's line names them. A stage that fails without a failed test (its build, say) counts as
# one failure. Every stage runs even after one fails; the status is 1 when any failed. All of it
# goes to standard output, so that the lines keep their order wherever they are captured.
set -uo pipefail

build=$1
shift
make=${MAKE:-make}
mkdir -p "$build"
trap 'echo "make test: interrupted" >&2; exit 130' INT TERM

# Lines of a failed stage shown on the terminal at most; the log has the rest.
shown_lines=200

duration() {  # duration SECONDS
  if [ "$1" -ge 60 ]; then echo "$(($1 / 60)) min $(($1 % 60)) s"; else echo "$1 s"; fi
}

# counts LOG: "PASSED FAILED SKIPPED" from ctest's closing summary, which follows every test's
# output, so that a test printing such lines itself cannot change them; nothing without one.
counts() {
  awk '
    /^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+$/ {
      found = 1; failed = $4; total = $NF; skipped = 0; listing = 0; next
    }
    found && /^The following tests did not run:/ { listing = 1; next }
    listing && /^\t/ { skipped++; next }
    { listing = 0 }
    END { if (found) print total - failed - skipped, failed, skipped }' "$1"
}

# failures LOG: each failed test's status line and output, then ctest's list of the failed.
failures() {
  awk '
    /^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+$/ { summary = NR }
    { line[NR] = $0 }
    END {
      for (i = 1; i < summary; i++) {
        if (line[i] ~ /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /) {
          show = line[i] ~ /\*\*\*/ && line[i] !~ /\*\*\*Skipped/
        } else if (line[i] ~ /^ *Start +[0-9]+: /) {
          show = 0
        }
        if (show) print line[i]
      }
      for (i = summary; i <= NR; i++) {
        if (line[i] ~ /^The following tests FAILED:/) listing = 1
        else if (line[i] !~ /^\t/) listing = 0
        if (listing) print line[i]
      }
    }' "$1"
}

# error_lines LOG: the lines that say why a build or a set-up failed, or else the log's end. A
# parallel build goes on after the first error, so that error may lie far from the end.
error_lines() {
  grep -E -m 40 '(error:|Error [0-9]|CMake Error|^E: )' "$1" || tail -n 30 "$1"
}

log_end() { tail -n 20 "$1"; }

show() {  # show LOG: at most $shown_lines lines of standard input, indented
  local text
  text=$(cat)
  sed -n "1,${shown_lines}s/^/  /p" <<<"$text"
  local total
  total=$(wc -l <<<"$text")
  [ "$total" -le "$shown_lines" ] || echo "  ... $((total - shown_lines)) more lines in $1"
}

run() {  # run LOG TARGET: the target's status, its output in LOG
  "$make" --no-print-directory "$2" </dev/null >"$1" 2>&1
}

log="$build/make-test-packages.log"
if ! run "$log" deps; then
  echo "make test: installing the packages failed; from $log:"
  error_lines "$log" | show "$log"
  exit 1
fi

started=$SECONDS
passed=0 failed=0 summary=()
for stage in "$@"; do
  log="$build/make-test-$stage.log"
  stage_started=$SECONDS
  status=0
  run "$log" "stage-$stage" || status=$?
  took=$(duration $((SECONDS - stage_started)))
  read -r p f s <<<"$(counts "$log")"
  why="" shown=""  # shown: what a failed stage shows of its log
  if [ -z "${p:-}" ]; then
    p=0 f=1 s=0 why=" (it failed before its tests ran, status $status)" shown=error_lines
  elif [ "$f" -gt 0 ]; then
    shown=failures
  elif [ "$status" -ne 0 ]; then
    f=1 why=" (its tests passed, then it failed, status $status)" shown=log_end
  fi
  counted="$p passed, $f failed"
  [ "$s" -eq 0 ] || counted+=", $s skipped"
  if [ -z "$shown" ]; then
    echo "make test: $stage: $counted in $took ($log)"
  else
    echo "make test: $stage: $counted$why in $took; from $log:"
    "$shown" "$log" | show "$log"
  fi
  summary+=("$stage $counted")
  passed=$((passed + p)) failed=$((failed + f))
done

joined=$(printf '%s; ' "${summary[@]}")
echo "make test: ${joined%; } ($(duration $((SECONDS - started))))"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
