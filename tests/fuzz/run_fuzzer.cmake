# Runs a fuzzer for SECONDS from a fresh copy of its seed corpus and regressions in WORK, so
# that nothing is written into the source tree, and keeps its output in LOG. Fails on any
# crash, leak, timeout, memory limit or sanitizer report: libFuzzer then exits non-zero and
# leaves the input under WORK/artifacts.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artifacts)
file(GLOB seeds ${CORPUS}/* ${REGRESSIONS}/*)
file(COPY ${seeds} DESTINATION ${WORK}/corpus)

execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048
          -max_len=${MAX_LEN} -len_control=0 -print_final_stats=1
          -artifact_prefix=${WORK}/artifacts/
          ${WORK}/corpus
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
file(WRITE ${LOG} "${output}")

string(REGEX MATCH "Done [0-9]+ runs in [0-9]+ second\\(s\\)" done "${output}")
if(NOT status EQUAL 0)
  file(GLOB found ${WORK}/artifacts/*)
  string(LENGTH "${output}" length)
  math(EXPR from "${length} - 6000")
  if(from LESS 0)
    set(from 0)
  endif()
  string(SUBSTRING "${output}" ${from} -1 tail)
  message(FATAL_ERROR "${tail}\nThe fuzzer failed (status ${status}); inputs: ${found}; log: ${LOG}")
endif()
message(STATUS "${done}; log: ${LOG}")
