# The project's commands. Each one installs what is missing, then configures and builds.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
BENCH_BUILD ?= build-bench
DEBUG_BUILD ?= build-debug
TSAN_BUILD ?= build-tsan
SOAK_FRAMES ?= 200000
SOAK_SEED ?= 1
JOBS ?= $(shell nproc)
# Arguments for the game: make run ARGS="--fps 0"; they come after the defaults of a player's
# run, a steady 60 frames a second, and so replace them.
RUN_DEFAULTS = --fps 60
ARGS ?=

# The sanitizer build is clang's, so that its fuzz targets link the same instrumented code.
# Every report fails the run; the suppressions name only system libraries' own caches.
SANITIZE_ENV = \
  ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The test builds treat every compiler warning as an error, so that a new one fails the run.
WARNINGS_FAIL = -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
# The Release build compiles the benchmarks too (make bench runs them), so that a change that
# breaks one fails the tests' run instead of the next measurement.
RELEASE_CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DSKARROW_TESTS=ON \
  -DSKARROW_BENCH=ON $(WARNINGS_FAIL)
SANITIZE_CONFIGURE = CC=clang CXX=clang++ cmake -S . -B $(SANITIZE_BUILD) \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKARROW_SANITIZE=ON $(WARNINGS_FAIL)
# Runs the named stages quietly: each one's output goes to $(BUILD)/make-test-STAGE.log.
RUN_TESTS = MAKE="$(MAKE)" tools/run-tests.sh $(BUILD)

.PHONY: deps configure build test test-release test-sanitize test-debug test-tsan soak run bench \
  stage-release stage-sanitize stage-debug stage-tsan

deps:
	@tools/install-deps.sh all

configure: deps
	$(RELEASE_CONFIGURE)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The whole suite in the Release build, then again under the sanitizers, then the pinned
# determinism run in a Debug build and the threads under ThreadSanitizer: a line
# a stage, the failures of a failed one, and the whole run's counts last.
test:
	@$(RUN_TESTS) release sanitize debug tsan

test-release test-sanitize test-debug test-tsan:
	@$(RUN_TESTS) $(@:test-%=%)

# The stages, as tools/run-tests.sh runs them once the packages are in place.
stage-release:
	$(RELEASE_CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

stage-sanitize:
	$(SANITIZE_CONFIGURE)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS)

# GCC without optimisation must reach the same pinned state as the other two builds, and
# verify the kept real-window replay.
stage-debug:
	CC=gcc CXX=g++ cmake -S . -B $(DEBUG_BUILD) -DCMAKE_BUILD_TYPE=Debug $(WARNINGS_FAIL)
	cmake --build $(DEBUG_BUILD) -j $(JOBS) --target determinism_tests Skarrow terrain
	cd $(DEBUG_BUILD) && ctest --output-on-failure -R '^(determinism\.|replay\.window_play_)' --no-tests=error

# The threads under ThreadSanitizer: the library's step on many threads, the terrain's load in
# bands, and the sound's mixer fed by the frame while the device's thread pulls.
stage-tsan:
	CC=clang CXX=clang++ cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DSKARROW_TSAN=ON $(WARNINGS_FAIL)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target game_threads_tests pictures_tests sound_tests
	cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure \
	  -R '^(game\.Threads|pictures\.(RowBands|Bitmaps|Pngs)|sound)\.' --no-tests=error

# The full-length random-play soak under the sanitizers.
soak: deps
	$(SANITIZE_CONFIGURE)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target soak_run
	$(SANITIZE_ENV) $(SANITIZE_BUILD)/bin/soak_run --frames $(SOAK_FRAMES) --seed $(SOAK_SEED)

# Only what playing needs, quietly: the game's packages and the program, the library and the
# terrain; the details go to $(BUILD)/make-run.log.
run:
	@tools/build-game.sh $(BUILD) $(JOBS)
	@echo "make run: starting $(strip $(BUILD)/bin/Skarrow $(RUN_DEFAULTS) $(ARGS))"
	@$(BUILD)/bin/Skarrow $(RUN_DEFAULTS) $(ARGS)

bench: deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DSKARROW_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target benchmarks
	cmake --build $(BENCH_BUILD) --target run-benchmarks
