# vorskutil: build, run and test from a fresh Debian machine.
BUILD      ?= build
BUILD_SAN  ?= build-san
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
DESTDIR    ?=
# make bench BENCH_FLAGS=--full (saver on the real clock) or --long (eight clock hours idle)
BENCH_FLAGS ?=
CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
ifdef CI
CMAKE_FLAGS += -DVORSK_WERROR=ON
endif

# Debian packages, by what needs them. Each command installs only its own
# lists; `make deps` installs them all. Add new test tools to TEST_PACKAGES.
BUILD_PACKAGES   = g++ cmake ninja-build pkg-config libncurses-dev
PACKAGE_PACKAGES = dpkg-dev lintian
TEST_PACKAGES    = libgtest-dev tmux faketime clang-14 libclang-rt-14-dev python3 \
                   groff-base mandoc file $(EMULATOR_PACKAGES)
# The real-emulator tests: a virtual X display, the emulators, typing and
# screenshots, the emulators' terminfo entries and a font.
EMULATOR_PACKAGES = xvfb xterm stterm mlterm rxvt-unicode xdotool x11-apps ncurses-term \
                    fonts-dejavu-core
BENCH_PACKAGES   = python3 faketime dialog
ALL_PACKAGES     = $(BUILD_PACKAGES) $(PACKAGE_PACKAGES) $(TEST_PACKAGES) $(BENCH_PACKAGES)

.PHONY: layers deps deps-build deps-package deps-test deps-bench build build-program build-san \
        run install deb test unit unit-san e2e bench fuzz fuzz-short clean

deps:
	@tools/install-deps $(ALL_PACKAGES)
deps-build:
	@tools/install-deps $(BUILD_PACKAGES)
deps-package:
	@tools/install-deps $(BUILD_PACKAGES) $(PACKAGE_PACKAGES)
deps-test:
	@tools/install-deps $(BUILD_PACKAGES) $(PACKAGE_PACKAGES) $(TEST_PACKAGES)
deps-bench:
	@tools/install-deps $(BUILD_PACKAGES) $(BENCH_PACKAGES)

# The programs alone: no test framework needed.
build-program: deps-build
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DVORSK_TESTS=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target vorskutil vorskcmd

# Everything the tests run.
build: deps-test
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DVORSK_TESTS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

build-san: deps-test
	@cmake -S . -B $(BUILD_SAN) $(CMAKE_FLAGS) -DVORSK_SANITIZE=ON >/dev/null
	@cmake --build $(BUILD_SAN) -j $(JOBS) --target unit_tests

run: build-program
	@$(BUILD)/vorskutil

# make install PREFIX=/opt/vorsk DESTDIR=/tmp/stage
install: build-program
	@DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

deb: deps-package build-program
	@cmake --build $(BUILD) --target deb

unit: build
	@$(BUILD)/unit_tests --gtest_brief=1

unit-san: build-san
	@ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 $(BUILD_SAN)/unit_tests --gtest_brief=1

# The package is built first: one end-to-end test runs it unpacked.
e2e: build
	@cmake --build $(BUILD) --target deb
	@python3 tests/e2e/run.py --build $(BUILD)

test: layers unit unit-san fuzz-short e2e

# Includes point only down the layers; OS headers only in the ports.
layers:
	@tools/check-layers

bench: deps-bench build-program
	@python3 bench/bench.py --build $(BUILD) $(BENCH_FLAGS)

fuzz: deps-test
	@tests/fuzz/run-fuzzers

# A short run of every fuzz target, as part of the tests.
fuzz-short: deps-test
	@FUZZ_SECONDS=20 tests/fuzz/run-fuzzers

clean:
	rm -rf $(BUILD) $(BUILD_SAN) build-fuzz
