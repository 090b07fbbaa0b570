# vorskutil: build, run and test from a fresh Debian machine.
BUILD      ?= build
# clang with AddressSanitizer and UBSan: the unit tests and the fuzz targets,
# from the same objects.
BUILD_SAN  ?= build-san
BUILD_WIN  ?= build-windows
# The wine prefix the Windows build's tests run in (made on first use).
WINE_PREFIX ?= $(BUILD_WIN)/wineprefix
WIN_CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=Release \
                  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
DESTDIR    ?=
# make bench BENCH_FLAGS=--full (saver on the real clock) or --long (eight clock hours idle)
BENCH_FLAGS ?=
CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# -O1 and line tables: what the sanitizers need for speed and for readable
# reports, at a fraction of the compile time of full debug information.
SAN_CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
                  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
                  -DVORSK_SANITIZE=ON -DVORSK_FUZZ=ON -DVORSK_TESTS=ON
ifdef CI
CMAKE_FLAGS += -DVORSK_WERROR=ON
SAN_CMAKE_FLAGS += -DVORSK_WERROR=ON
WIN_CMAKE_FLAGS += -DVORSK_WERROR=ON
endif
# The unit tests wait far more than they compute (real programs, the
# emulator, a terminal's patience): run as this many processes at once.
UNIT_SHARDS ?= 8
# End-to-end test files run at once, for the same reason.
E2E_JOBS   ?= 3

# Debian packages, by what needs them. Each command installs only its own
# lists; `make deps` installs them all. None is a server, and
# tools/install-deps starts no service that a package brings.
BUILD_PACKAGES   = g++ cmake ninja-build pkg-config libncurses-dev nasm
# What the programs need when they run: the emulator for the game's DOS tools.
RUN_PACKAGES     = dosbox
PACKAGE_PACKAGES = dpkg-dev lintian
# What `make check` needs besides the build: GoogleTest, the terminfo
# entries and setfacl that the unit tests use, python3 for the runners and
# the layer check. No emulator, X or server: the unit tests that run the
# emulator skip without it.
UNIT_PACKAGES    = libgtest-dev ncurses-term acl python3
FORMAT_PACKAGES  = clang-format-14
# Static analysis, from the same clang as the sanitizers and the fuzzing.
LINT_PACKAGES    = clang-tidy-14 python3
SAN_PACKAGES     = clang-14 libclang-rt-14-dev
# The end-to-end tests; add new test tools here. The package is built for
# them, and the DOS tools run in the emulator.
E2E_PACKAGES     = tmux faketime python3 groff-base mandoc file nasm acl $(PACKAGE_PACKAGES) $(RUN_PACKAGES) \
                   $(EMULATOR_PACKAGES)
# The real-emulator tests: a virtual X display, the emulators (kitty draws
# with Mesa's software GL; pterm is PuTTY's own terminal), typing and
# screenshots, the emulators' terminfo entries and a font.
EMULATOR_PACKAGES = xvfb xterm stterm mlterm rxvt-unicode lxterminal kitty libgl1-mesa-dri \
                    pterm xdotool x11-apps ncurses-term fonts-dejavu-core
TEST_PACKAGES    = $(UNIT_PACKAGES) $(FORMAT_PACKAGES) $(LINT_PACKAGES) $(SAN_PACKAGES) $(E2E_PACKAGES)
BENCH_PACKAGES   = python3 faketime dialog nasm $(RUN_PACKAGES)
# The Windows build and its tests: the cross compiler (posix thread flavour:
# the win32 one has no std::mutex), wine to run the .exe files, and
# GoogleTest's sources to build for Windows.
WINDOWS_PACKAGES = cmake ninja-build python3 g++-mingw-w64-x86-64-posix wine wine64 googletest
ALL_PACKAGES     = $(BUILD_PACKAGES) $(RUN_PACKAGES) $(PACKAGE_PACKAGES) $(TEST_PACKAGES) $(BENCH_PACKAGES) \
                   $(WINDOWS_PACKAGES)

.PHONY: layers format format-check lint deps-lint deps-format deps-unit deps-san deps-e2e \
        deps deps-build deps-run deps-package deps-bench build build-program build-e2e \
        build-san build-fuzz \
        run install install-strip uninstall deb test test-stages check unit unit-san e2e bench fuzz fuzz-short clean \
        deps-windows windows unit-windows e2e-windows bench-windows

deps:
	@tools/install-deps $(ALL_PACKAGES)
deps-build:
	@tools/install-deps $(BUILD_PACKAGES)
deps-run:
	@tools/install-deps $(RUN_PACKAGES)
deps-package:
	@tools/install-deps $(BUILD_PACKAGES) $(PACKAGE_PACKAGES)
deps-unit:
	@tools/install-deps $(BUILD_PACKAGES) $(UNIT_PACKAGES)
deps-san:
	@tools/install-deps $(BUILD_PACKAGES) $(UNIT_PACKAGES) $(SAN_PACKAGES)
deps-e2e:
	@tools/install-deps $(BUILD_PACKAGES) $(UNIT_PACKAGES) $(E2E_PACKAGES)
deps-format:
	@tools/install-deps $(FORMAT_PACKAGES)
deps-bench:
	@tools/install-deps $(BUILD_PACKAGES) $(BENCH_PACKAGES)
deps-windows:
	@tools/install-deps $(WINDOWS_PACKAGES)
deps-lint:
	@tools/install-deps $(BUILD_PACKAGES) $(UNIT_PACKAGES) $(LINT_PACKAGES)

# The programs alone: no test framework needed.
build-program: deps-build
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DVORSK_TESTS=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target vorskutil vorskcmd

# Everything the tests run.
build: deps-unit
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DVORSK_TESTS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# What the end-to-end tests run: the programs, the package's parts and the
# DOS test programs, without the unit tests.
build-e2e: deps-e2e
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DVORSK_TESTS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target vorskutil vorskutil-preloadable vorskcmd dos_mirror \
	    dos_programs

build-san: deps-san
	@cmake -S . -B $(BUILD_SAN) $(SAN_CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_SAN) -j $(JOBS) --target unit_tests

run: deps-run build-program
	@$(BUILD)/vorskutil

# make install PREFIX=/opt/vorsk DESTDIR=/tmp/stage: the programs stripped,
# as a package holds them (install-strip is the same, by its usual name).
# make uninstall with the same PREFIX and DESTDIR removes exactly what it
# put there.
install install-strip: deps-run build-program
	@DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX) --strip

uninstall: build-program
	@tools/uninstall $(BUILD) $(PREFIX) "$(DESTDIR)"

deb: deps-package build-program
	@cmake --build $(BUILD) --target deb

unit: build
	@tools/run-sharded $(UNIT_SHARDS) $(BUILD)/unit_tests

unit-san: build-san
	@ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	    tools/run-sharded $(UNIT_SHARDS) $(BUILD_SAN)/unit_tests

# The package is built first: one end-to-end test runs it unpacked.
e2e: build-e2e
	@cmake --build $(BUILD) --target deb
	@tools/check-leftovers python3 tests/e2e/run.py --build $(BUILD) --jobs $(E2E_JOBS)

# The full gate. It fails, listing them, when processes it started are
# still running at its end.
test:
	@tools/check-leftovers $(MAKE) --no-print-directory test-stages

# The unit tests run once, under the sanitizers; `make unit` runs them
# without, for the edit loop.
TEST_STAGES = layers format-check lint unit-san fuzz-short e2e unit-windows e2e-windows

# One stage after another, each with its wall time, stopping at the first
# that fails.
test-stages:
	@for stage in $(TEST_STAGES); do \
	    start=$$(date +%s); \
	    $(MAKE) --no-print-directory $$stage || exit 1; \
	    echo "stage $$stage: $$(( $$(date +%s) - start )) s"; \
	done

# The quick check for the edit loop.
check: layers format-check unit

# vorskutil.exe, its unit tests, and the release archive.
windows: deps-windows
	@cmake -S . -B $(BUILD_WIN) $(WIN_CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_WIN) -j $(JOBS) --target vorskutil unit_tests
	@python3 tools/make-release-zip $(BUILD_WIN)/vorskutil.exe $(BUILD_WIN)/vorskutil-1.50-win64.zip

unit-windows: windows
	@cd $(BUILD_WIN) && $(CURDIR)/tools/with-wine $(abspath $(WINE_PREFIX)) wine ./unit_tests.exe --gtest_brief=1

e2e-windows: windows
	@tools/check-leftovers tools/with-wine $(WINE_PREFIX) python3 tests/e2e/run.py --build $(BUILD_WIN) \
	    --folder windows

# OS headers only where the system is spoken to; the build keeps includes
# pointing down the layers.
layers: deps-unit
	@tools/check-layers

# The C++ files that .clang-format governs.
FORMAT_FILES = $(shell find src tests bench -name '*.cpp' -o -name '*.h' 2>/dev/null | sort)

format: deps-format
	@clang-format-14 -i $(FORMAT_FILES)

format-check: deps-format
	@clang-format-14 --dry-run --Werror $(FORMAT_FILES)
	@echo "format: ok ($(words $(FORMAT_FILES)) files)"

# clang-tidy over src/, with the compile database of the POSIX build (the
# configure step writes it); the Windows port's files are not in it, as they
# need the mingw headers.
lint: deps-lint
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DVORSK_TESTS=ON >/dev/null
	@tools/lint $(BUILD) $(JOBS)

bench: deps-bench build-program bench-windows
	@cmake --build $(BUILD) -j $(JOBS) --target vorskutil-preloadable
	@python3 bench/bench.py --build $(BUILD) $(BENCH_FLAGS)

bench-windows: windows
	@tools/with-wine $(WINE_PREFIX) python3 bench/windows_bench.py --build $(BUILD_WIN)

build-fuzz: deps-san
	@cmake -S . -B $(BUILD_SAN) $(SAN_CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_SAN) -j $(JOBS) --target fuzz_targets

# Every fuzz target for FUZZ_SECONDS, from the kept corpus; what the runs
# find is merged into tests/fuzz/corpus/ (only what adds coverage), to commit.
FUZZ_SECONDS ?= 300
fuzz: build-fuzz
	@FUZZ_BUILD=$(BUILD_SAN) FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) tests/fuzz/run-fuzzers --accumulate

# A short run of every fuzz target, as part of the tests: from the kept
# corpus, leaving the tree as it was.
fuzz-short: build-fuzz
	@FUZZ_BUILD=$(BUILD_SAN) FUZZ_SECONDS=20 JOBS=$(JOBS) tests/fuzz/run-fuzzers

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_WIN)
