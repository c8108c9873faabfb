# Entry points. Each installs what is missing, configures, builds, then runs.
BUILD ?= build
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: play test bench bench-build bench-campaign deps configure build clean format

deps:
	@bash scripts/deps.sh

configure: deps
	@if [ ! -f $(BUILD)/CMakeCache.txt ]; then \
	  cmake -S . -B $(BUILD) $(if $(GENERATOR),-G Ninja,) -DCMAKE_BUILD_TYPE=RelWithDebInfo; fi

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only the program: the tests and benchmarks wait for `make test` and `make bench`.
play: configure
	@cmake --build $(BUILD) -j $(JOBS) --target broadside
	@bash scripts/play.sh $(BUILD)

# No sound card is needed, and the window tests leave SDL's system-bus
# connection to the end of the process.
TEST_ENV := ALSOFT_DRIVERS=null LSAN_OPTIONS=suppressions=$(CURDIR)/tests/desktop/lsan.supp

test: build
	@cd $(BUILD) && $(TEST_ENV) ctest --output-on-failure -j $(JOBS)
	@bash scripts/web-test.sh $(BUILD)

# The benchmarks measure a Release build laid out by a profile of the
# campaign (scripts/pgo-build.sh); `make bench PGO=0` measures a plain one.
PGO ?= 1
BENCH_BUILD := $(BUILD)/bench-release$(if $(filter 0,$(PGO)),-plain,)

bench: deps
	@$(MAKE) --no-print-directory bench-build
	@mkdir -p $(BUILD)/bench
	@$(BENCH_BUILD)/bench/broadside_bench --benchmark_out=$(BUILD)/bench/results.json --benchmark_out_format=json
	@echo "Benchmark results written to $(BUILD)/bench/results.json"

bench-build:
ifeq ($(PGO),0)
	@if [ ! -f $(BENCH_BUILD)/CMakeCache.txt ]; then \
	  cmake -S . -B $(BENCH_BUILD) $(if $(GENERATOR),-G Ninja,) -DCMAKE_BUILD_TYPE=Release; fi
	@cmake --build $(BENCH_BUILD) -j $(JOBS) --target broadside_bench broadside
else
	@JOBS=$(JOBS) bash scripts/pgo-build.sh $(BENCH_BUILD) broadside_bench broadside
endif

# The whole campaign headless in the same build, timed (bench/README.md).
bench-campaign: deps
	@$(MAKE) --no-print-directory bench-build
	@bash bench/campaign_bench.sh $(BENCH_BUILD)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD)

# The browser build: build/web/ holds the page (index.html, .js, .wasm, .data).
WEB_OUT := $(BUILD)/web
WEB_TREE := $(BUILD)/web-cmake
WEB_PORT ?= 8080

.PHONY: web web-serve web-bench

web:
	@bash scripts/web-build.sh $(BUILD)

web-serve: web
	@bash scripts/web-serve.sh $(WEB_OUT) $(WEB_PORT)

# Browser figures (first frame, download size, frame times) in headless Chromium.
web-bench: web
	@mkdir -p $(BUILD)/bench
	@node tests/web/bench.mjs $(WEB_OUT) --json $(BUILD)/bench/web.json
