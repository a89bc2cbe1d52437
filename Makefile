# The two commands of the README, and the rest of the daily work.
#   make run    set up, build, install the plug-ins and programs, render the demo riff
#   make test   set up, build and run every test

BUILD_DIR ?= build
JOBS ?= 2
BUILD_TYPE ?= Release
# ON makes every warning in the project's own sources an error (continuous integration sets it).
WERROR ?= OFF
ARTEFACTS := $(BUILD_DIR)/Tarnwick_artefacts/$(BUILD_TYPE)
PREFIX ?= $(HOME)

# The 64-bit ARM cross build (Raspberry Pi-class pedalboards) and the emulator its programs run in.
ARM64_DIR ?= build-arm64
ARM64_RUN ?= qemu-aarch64-static
# The ARM build's tests that test-arm64 runs, and those it leaves out (CTest regular
# expressions; all of them, and none left out, by default).
ARM64_TESTS ?= .
ARM64_EXCLUDE ?= ^$$

# The 64-bit Windows cross build (MinGW-w64) and the compatibility layer its programs run in.
WINDOWS_DIR ?= build-windows
WINDOWS_RUN ?= wine

SANITIZE_DIR ?= build-sanitize
TSAN_DIR ?= build-tsan
FUZZ_RUNS ?= 1000000
FUZZ_SECONDS ?= 600
FUZZ_TARGETS := chunk preset settings newsfile feed folder take
# The framework keeps a few objects until the process ends; leaks are its own leak detector's job.
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Any report fails the test that caused it.
TSAN_ENV := TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/scripts/tsan-suppressions

.PHONY: all setup configure build test run bench install clean art sanitize-build sanitize fuzz tsan-build tsan arm64 test-arm64 windows test-windows

all: build

setup:
	@scripts/setup

# Configures the build folder $(1) when it has no build files yet, or was configured for another
# build type or warning setting (installing from the wrong artefact folder otherwise); $(2) adds
# CMake arguments (a toolchain). Afterwards the build re-runs CMake by itself when a CMake file
# changes.
define configure_folder
	@if [ ! -f $(1)/build.ninja ] \
	    || ! grep -qx 'CMAKE_BUILD_TYPE:STRING=$(BUILD_TYPE)' $(1)/CMakeCache.txt \
	    || ! grep -qx 'TARNWICK_WERROR:BOOL=$(WERROR)' $(1)/CMakeCache.txt; then \
	    cmake -S . -B $(1) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DTARNWICK_WERROR=$(WERROR) $(2); \
	fi
endef

configure: setup
	$(call configure_folder,$(BUILD_DIR))

build: configure
	@cmake --build $(BUILD_DIR) -j$(JOBS)

test: build
	@scripts/run-tests $(BUILD_DIR) $(JOBS)

# The LV2 bundle (with its UI), the standalone app, the renderer and the tests for aarch64, in a
# build folder of their own.
arm64:
	@scripts/setup-arm64
	$(call configure_folder,$(ARM64_DIR),-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/aarch64-linux-gnu.cmake)
	@cmake --build $(ARM64_DIR) -j$(JOBS)

# The ARM build's tests under the emulator (those that need no display or audio server), then its
# renders compared byte for byte with this machine's, and its LV2 bundle as lilv's command-line
# hosts see it (lv2info, lv2apply) against this machine's.
test-arm64: arm64 build
	@cd $(ARM64_DIR) && ctest --output-on-failure --no-tests=error -j $(JOBS) -R '$(ARM64_TESTS)' -E '$(ARM64_EXCLUDE)'
	@scripts/compare-renders $(BUILD_DIR)/tools/render/tarnwick-render "$(ARM64_RUN) $(ARM64_DIR)/tools/render/tarnwick-render" $(ARM64_DIR)/compare
	@scripts/compare-lv2-hosts $(ARTEFACTS)/LV2/Tarnwick.lv2 $(ARM64_DIR)/Tarnwick_artefacts/$(BUILD_TYPE)/LV2/Tarnwick.lv2 $(ARM64_DIR)/compare-lv2 $(ARM64_RUN)

# The VST3, the standalone app, the renderer and the tests for 64-bit Windows, with the libraries
# they need built from Debian's sources into the build folder.
windows:
	@scripts/setup-windows $(WINDOWS_DIR)/deps
	$(call configure_folder,$(WINDOWS_DIR),-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/x86_64-w64-mingw32.cmake)
	@cmake --build $(WINDOWS_DIR) -j$(JOBS)

# The Windows build's tests, renders and standalone app under Wine (scripts/test-windows).
test-windows: windows build
	@scripts/test-windows $(WINDOWS_DIR) $(BUILD_DIR) $(JOBS)

bench: build
	@$(BUILD_DIR)/bench/tarnwick_bench --benchmark_counters_tabular=true

install: build
	@mkdir -p $(PREFIX)/.vst3 $(PREFIX)/.lv2 $(PREFIX)/.local/bin
	@rm -rf $(PREFIX)/.vst3/Tarnwick.vst3 $(PREFIX)/.lv2/Tarnwick.lv2
	@cp -R $(ARTEFACTS)/VST3/Tarnwick.vst3 $(PREFIX)/.vst3/
	@cp -R $(ARTEFACTS)/LV2/Tarnwick.lv2 $(PREFIX)/.lv2/
	@install -m 755 $(ARTEFACTS)/Standalone/Tarnwick $(PREFIX)/.local/bin/tarnwick
	@install -m 755 $(BUILD_DIR)/tools/render/tarnwick-render $(PREFIX)/.local/bin/tarnwick-render
	@echo "Installed:"
	@echo "  VST3        $(PREFIX)/.vst3/Tarnwick.vst3"
	@echo "  LV2         $(PREFIX)/.lv2/Tarnwick.lv2"
	@echo "  standalone  $(PREFIX)/.local/bin/tarnwick"
	@echo "  renderer    $(PREFIX)/.local/bin/tarnwick-render"

DEMO_OUT := $(BUILD_DIR)/demo/riff-JCM.wav

run: install
	@mkdir -p $(dir $(DEMO_OUT))
	@$(PREFIX)/.local/bin/tarnwick-render --set MODS=4 --set DIST=70 --set TONE=60 --set HQ=1 demo/riff.wav $(DEMO_OUT)
	@echo "Demo riff:"
	@echo "  dry         demo/riff.wav"
	@echo "  through the pedal (JCM circuit, DIST 70 %, TONE 60 %, HQ)  $(DEMO_OUT)"

# Redraws the pictures of the pedal face into Resources/Images (their files are committed).
art: build
	@$(BUILD_DIR)/tools/artgen/tarnwick-artgen Resources

# Everything built with clang, ASan and UBSan in a build folder of its own.
sanitize-build: setup
	@test -f $(SANITIZE_DIR)/build.ninja || CC=clang CXX=clang++ cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_SANITIZE=ON
	@$(SANITIZER_ENV) cmake --build $(SANITIZE_DIR) -j$(JOBS)

# The whole test suite under the sanitizers.
sanitize: sanitize-build
	@$(SANITIZER_ENV) scripts/run-tests $(SANITIZE_DIR) $(JOBS)

# Everything built with clang and ThreadSanitizer in a build folder of its own.
tsan-build: setup
	@test -f $(TSAN_DIR)/build.ninja || CC=clang CXX=clang++ cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_TSAN=ON
	@cmake --build $(TSAN_DIR) -j$(JOBS)

# The whole test suite under ThreadSanitizer.
tsan: tsan-build
	@$(TSAN_ENV) scripts/run-tests $(TSAN_DIR) $(JOBS)

# Each fuzz target from its seed corpus, for FUZZ_RUNS executions or FUZZ_SECONDS, whichever
# comes first; findings land in $(SANITIZE_DIR)/fuzz-findings.
fuzz: sanitize-build
	@scripts/run-fuzzers $(SANITIZE_DIR) $(FUZZ_RUNS) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

clean:
	@rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(TSAN_DIR) $(ARM64_DIR)
