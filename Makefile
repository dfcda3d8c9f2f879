# Ardelon: `make run` builds and starts the program, `make test` runs every test.
# Both first install the Debian packages that are missing (tools/setup.sh).

BUILD      ?= build
BUILD_TSAN ?= build-tsan
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja

.PHONY: run test setup configure build build-tsan

setup:
	@tools/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

build-tsan: setup
	@cmake -S . -B $(BUILD_TSAN) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARDELON_TSAN=ON >/dev/null
	@cmake --build $(BUILD_TSAN) -j $(JOBS)

run: build
	@tools/run.sh $(BUILD)/ardelon

# The whole suite, then the threaded tests again under ThreadSanitizer.
test: build build-tsan
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp" \
	  ctest --test-dir $(BUILD_TSAN) --output-on-failure -j $(JOBS) -L threads
