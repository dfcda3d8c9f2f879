# Ardelon: `make run` builds and starts the program, `make test` runs every test.
# Both first install the Debian packages that are missing (tools/setup.sh).

BUILD      ?= build
BUILD_TSAN ?= build-tsan
BUILD_ASAN ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja

.PHONY: run test setup configure build build-tsan build-asan

setup:
	@tools/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

build-tsan: setup
	@cmake -S . -B $(BUILD_TSAN) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARDELON_TSAN=ON >/dev/null
	@cmake --build $(BUILD_TSAN) -j $(JOBS)

build-asan: setup
	@cmake -S . -B $(BUILD_ASAN) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARDELON_ASAN=ON >/dev/null
	@cmake --build $(BUILD_ASAN) -j $(JOBS)

run: build
	@tools/run.sh $(BUILD)/ardelon

# The whole suite, again under AddressSanitizer and UndefinedBehaviorSanitizer,
# then the threaded tests under ThreadSanitizer.
test: build build-asan build-tsan
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@ASAN_OPTIONS="detect_leaks=1 abort_on_error=0" UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1" \
	  ctest --test-dir $(BUILD_ASAN) --output-on-failure -j $(JOBS)
	@TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp" \
	  ctest --test-dir $(BUILD_TSAN) --output-on-failure -j $(JOBS) -L threads
