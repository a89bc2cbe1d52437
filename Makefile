# The two commands of the README, and the rest of the daily work.
#   make run    set up, build, install the plug-ins and programs, render the demo riff
#   make test   set up, build and run every test

BUILD_DIR ?= build
JOBS ?= 2
BUILD_TYPE ?= Release
ARTEFACTS := $(BUILD_DIR)/Tarnwick_artefacts/$(BUILD_TYPE)
PREFIX ?= $(HOME)

.PHONY: all setup configure build test run bench install clean art

all: build

setup:
	@scripts/setup

# Configures once; afterwards the build re-runs CMake by itself when a CMake file changes.
configure: setup
	@test -f $(BUILD_DIR)/build.ninja || cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	@cmake --build $(BUILD_DIR) -j$(JOBS)

test: build
	@scripts/run-tests $(BUILD_DIR) $(JOBS)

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

clean:
	@rm -rf $(BUILD_DIR)
