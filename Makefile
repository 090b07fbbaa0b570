# vorskutil: build, run and test from a fresh Debian machine.
BUILD      ?= build
BUILD_SAN  ?= build-san
JOBS       ?= $(shell nproc)
# make bench BENCH_FLAGS=--full (saver on the real clock) or --long (eight clock hours idle)
BENCH_FLAGS ?=
CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
ifdef CI
CMAKE_FLAGS += -DVORSK_WERROR=ON
endif

DEB_PACKAGES = g++ cmake ninja-build pkg-config libncurses-dev libgtest-dev tmux faketime \
               clang-14 libclang-rt-14-dev python3 $(EMULATOR_PACKAGES)
# The real-emulator tests: a virtual X display, the emulators, typing and
# screenshots, the emulators' terminfo entries and a font.
EMULATOR_PACKAGES = xvfb xterm stterm mlterm rxvt-unicode xdotool x11-apps ncurses-term \
                    fonts-dejavu-core

.PHONY: layers deps build build-san run test unit unit-san e2e bench fuzz fuzz-short clean

deps:
	@tools/install-deps $(DEB_PACKAGES)

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

build-san: deps
	@cmake -S . -B $(BUILD_SAN) $(CMAKE_FLAGS) -DVORSK_SANITIZE=ON >/dev/null
	@cmake --build $(BUILD_SAN) -j $(JOBS) --target unit_tests

run: build
	@$(BUILD)/vorskutil

unit: build
	@$(BUILD)/unit_tests --gtest_brief=1

unit-san: build-san
	@ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 $(BUILD_SAN)/unit_tests --gtest_brief=1

e2e: build
	@python3 tests/e2e/run.py --build $(BUILD)

test: layers unit unit-san fuzz-short e2e

# Includes point only down the layers; OS headers only in the ports.
layers:
	@tools/check-layers

bench: build
	@python3 bench/bench.py --build $(BUILD) $(BENCH_FLAGS)

fuzz: deps
	@tests/fuzz/run-fuzzers

# A short run of every fuzz target, as part of the tests.
fuzz-short: deps
	@FUZZ_SECONDS=20 tests/fuzz/run-fuzzers

clean:
	rm -rf $(BUILD) $(BUILD_SAN) build-fuzz
