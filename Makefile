# vorskutil: build, run and test from a fresh Debian machine.
BUILD      ?= build
BUILD_SAN  ?= build-san
BUILD_WIN  ?= build-windows
# The wine prefix the Windows build's tests run in (made on first use).
WINE_PREFIX ?= $(BUILD_WIN)/wineprefix
WIN_CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=Release \
                  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake
JOBS       ?= $(shell nproc)
# make bench BENCH_FLAGS=--full (saver on the real clock) or --long (eight clock hours idle)
BENCH_FLAGS ?=
CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
ifdef CI
CMAKE_FLAGS += -DVORSK_WERROR=ON
WIN_CMAKE_FLAGS += -DVORSK_WERROR=ON
endif

DEB_PACKAGES = g++ cmake ninja-build pkg-config libncurses-dev libgtest-dev tmux faketime \
               clang-14 libclang-rt-14-dev python3
# The Windows build and its tests: the cross compiler (posix thread flavour:
# the win32 one has no std::mutex), wine to run the .exe files, and
# GoogleTest's sources to build for Windows.
WINDOWS_PACKAGES = g++-mingw-w64-x86-64-posix wine wine64 googletest

.PHONY: layers deps build build-san run test unit unit-san e2e bench fuzz fuzz-short clean \
        windows unit-windows e2e-windows bench-windows

deps:
	@tools/install-deps $(DEB_PACKAGES) $(WINDOWS_PACKAGES)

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

test: layers unit unit-san fuzz-short e2e unit-windows e2e-windows

# vorskutil.exe, its unit tests, and the release archive.
windows: deps
	@cmake -S . -B $(BUILD_WIN) $(WIN_CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_WIN) -j $(JOBS) --target vorskutil unit_tests
	@python3 tools/make-release-zip $(BUILD_WIN)/vorskutil.exe $(BUILD_WIN)/vorskutil-1.50-win64.zip

unit-windows: windows
	@cd $(BUILD_WIN) && $(CURDIR)/tools/with-wine $(abspath $(WINE_PREFIX)) wine ./unit_tests.exe --gtest_brief=1

e2e-windows: windows
	@tools/with-wine $(WINE_PREFIX) python3 tests/e2e/windows/run.py --build $(BUILD_WIN)

# Includes point only down the layers; OS headers only in the ports.
layers:
	@tools/check-layers

bench: build bench-windows
	@python3 bench/bench.py --build $(BUILD) $(BENCH_FLAGS)

bench-windows: windows
	@tools/with-wine $(WINE_PREFIX) python3 bench/windows_bench.py --build $(BUILD_WIN)

fuzz: deps
	@tests/fuzz/run-fuzzers

# A short run of every fuzz target, as part of the tests.
fuzz-short: deps
	@FUZZ_SECONDS=20 tests/fuzz/run-fuzzers

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_WIN) build-fuzz
