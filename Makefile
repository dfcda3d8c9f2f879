# Ardelon: `make run` builds and starts the program, `make test` runs every test,
# `make check` the quick part of them. All first install the Debian packages
# that are missing (tools/setup.sh).

BUILD      ?= build
BUILD_TSAN ?= build-tsan
BUILD_ASAN ?= build-asan
BUILD_FUZZ ?= build-fuzz
BUILD_BENCH ?= build-bench
BUILD_PACKAGE ?= build-package
BENCH_SCALE ?= full
FUZZ_SECONDS ?= 30
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
CMAKE_GEN  := -G Ninja
# make test and make check build with warnings as errors (and the build folder
# keeps that setting); a plain make run or make install leaves it as it is.
WERROR_FLAG = $(if $(WERROR),-DARDELON_WERROR=$(WERROR))

.PHONY: run test check format setup configure build build-tsan build-asan fuzz bench install package

setup:
	@tools/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(WERROR_FLAG) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

build-tsan: setup
	@cmake -S . -B $(BUILD_TSAN) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARDELON_TSAN=ON $(WERROR_FLAG) >/dev/null
	@cmake --build $(BUILD_TSAN) -j $(JOBS)

build-asan: setup
	@cmake -S . -B $(BUILD_ASAN) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARDELON_ASAN=ON $(WERROR_FLAG) >/dev/null
	@cmake --build $(BUILD_ASAN) -j $(JOBS)

# The libFuzzer targets, built with clang, each run for FUZZ_SECONDS on a
# copy of its seed corpus (tests/fuzz/corpus/); findings go to $(BUILD_FUZZ)/.
fuzz: setup
	@cmake -S . -B $(BUILD_FUZZ) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARDELON_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 $(WERROR_FLAG) >/dev/null
	@cmake --build $(BUILD_FUZZ) -j $(JOBS)
	@tests/fuzz/run-fuzzers.sh $(BUILD_FUZZ) $(FUZZ_SECONDS)

# The benchmarks beside curl and wget (bench/README.md): installs their tools,
# builds in Release, runs bench/run.sh and prints the table. BENCH_SCALE=tiny
# only checks, in seconds, that the harness works.
bench: setup
	@tools/setup.sh bench/debian-packages.txt
	@cmake -S . -B $(BUILD_BENCH) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -g -DNDEBUG" \
	  -DARDELON_TESTS=OFF -DARDELON_BENCH=ON >/dev/null
	@cmake --build $(BUILD_BENCH) -j $(JOBS) --target ardelon-get bench-data bench-analyse bench-window
	@bench/run.sh $(BUILD_BENCH) $(BENCH_SCALE)

run: build
	@tools/run.sh $(BUILD)/ardelon

# The programs, the desktop entry and the icons under PREFIX (bin/, share/);
# DESTDIR=... stages the same tree elsewhere, as packagers do.
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package $(BUILD_PACKAGE)/ardelon_VERSION_ARCH.deb from a Release
# build with Debian's hardening flags: what `cmake --install` installs, below
# /usr (tools/package.sh). Installs only what building and packing need.
package:
	@tools/setup.sh tools/package-packages.txt
	@JOBS=$(JOBS) tools/package.sh $(BUILD_PACKAGE)

# Lays out the C++ sources by .clang-format.
format:
	@tools/format.sh

# The quick loop: the plain build and the suite without the desktop, package
# and stress tests, which takes well under a minute once the build is done.
check: WERROR = ON
check: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE '^(desktop|package|stress)$$'

# The whole gate, what CI runs: 30 seconds per fuzz target, the threaded tests
# under ThreadSanitizer, the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, and last the whole suite as built, so that its
# summary closes the run. Every build treats warnings as errors.
test: WERROR = ON
test: build build-asan build-tsan
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=30 WERROR=$(WERROR)
	@TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp" \
	  ctest --test-dir $(BUILD_TSAN) --output-on-failure -j $(JOBS) -L threads
	@ASAN_OPTIONS="detect_leaks=1 abort_on_error=0" UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1" \
	  ctest --test-dir $(BUILD_ASAN) --output-on-failure -j $(JOBS)
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
