# The two commands of the README: `make run` plays the game, `make test` runs every test.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
GAME := $(BUILD_DIR)/src/app/tank-battle

.PHONY: run test build deps bench fuzz crash-loop package clean web serve-web

run: build
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "No display found (DISPLAY and WAYLAND_DISPLAY are empty): running a headless demo battle instead."; \
	  $(GAME) --headless --demo; \
	else \
	  $(GAME); \
	fi

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) --timeout 600

build: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

deps:
	@bash scripts/setup-deps.sh

bench: build
	@for b in $(BUILD_DIR)/bench/*/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done

# Each libFuzzer target runs FUZZ_SECONDS (clang, ASan + UBSan). New inputs collect in
# $(FUZZ_DIR)/corpus/<target>; failing inputs land in $(FUZZ_DIR)/crashes/.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := skin_file language layout_setup scene input_script replay key_value_store nav_mesh_cache scene_index \
  daily_rewards skin_catalogue input_bindings ad_network advert_units layout_customizer_settings active_languages wav font

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTB_FUZZ=ON -DTB_BENCH=OFF \
	  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer" \
	  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer" \
	  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@mkdir -p $(FUZZ_DIR)/crashes
	@failed=; for t in $(FUZZ_TARGETS); do \
	  echo "== fuzz_$$t ($(FUZZ_SECONDS) s)"; mkdir -p $(FUZZ_DIR)/corpus/$$t; \
	  ASAN_OPTIONS=detect_leaks=0 $(FUZZ_DIR)/tests/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 \
	    -rss_limit_mb=4096 -max_len=65536 -print_final_stats=1 -artifact_prefix=$(FUZZ_DIR)/crashes/$$t- \
	    $(FUZZ_DIR)/corpus/$$t tests/fuzz/corpus/$$t || failed="$$failed $$t"; \
	done; \
	if [ -n "$$failed" ]; then echo "fuzz: failing inputs in $(FUZZ_DIR)/crashes/ for:$$failed"; exit 1; fi

# The crash-injection harness at full length: CRASH_CYCLES save cycles, each child killed at a
# random moment, and CRASH_KILLS kills of the real program in the menu (at every fsync,
# fdatasync, rename, write and pwrite64 by strace, then at random moments), the ledger and the
# calendar checked after each (the test suite runs a short version).
CRASH_CYCLES ?= 1000
CRASH_KILLS ?= 1000
crash-loop: build
	TB_CRASH_CYCLES=$(CRASH_CYCLES) TB_PROGRAM_KILLS=$(CRASH_KILLS) $(BUILD_DIR)/tests/reliability/test_reliability --gtest_filter='CrashInjection*'

# A .deb of the installed game (CPack): the program, its libraries and assets, a desktop entry
# and an icon; its dependencies are the runtime libraries the program links.
package: build
	cd $(BUILD_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR)

# The browser build (WebAssembly, Emscripten): `make web` builds $(WEB_DIR)/ (page, script, wasm,
# packed assets); `make serve-web` serves it on http://127.0.0.1:$(WEB_PORT)/.
WEB_DIR ?= build-web
WEB_PORT ?= 8080

web:
	@bash scripts/setup-web-deps.sh
	@. scripts/web-env.sh && if [ ! -f $(WEB_DIR)/build.ninja ]; then \
	  emcmake cmake -S . -B $(WEB_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTB_TESTS=OFF -DTB_BENCH=OFF; fi && \
	  cmake --build $(WEB_DIR) -j $(JOBS)

serve-web: web
	python3 scripts/serve-web.py --dir $(WEB_DIR) --port $(WEB_PORT)
