# make run   - install what is missing, build, start the program in this folder
# make test  - install what is missing, build, run every test headless
# make build - build the program at build/perpetual-calendar

BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# Debian packages the build, the program and the tests need.
PACKAGES := cmake make g++ qt6-base-dev libgl-dev fonts-liberation2
# The fuzz targets: clang with libFuzzer's runtime.
PACKAGES += clang libclang-rt-14-dev
# The install test validates the menu entry; the icon test renders the SVG.
PACKAGES += desktop-file-utils qt6-svg-dev
# The file identity test sets and reads ACLs and extended attributes.
PACKAGES += acl attr

.PHONY: all setup build run test sanitize clean

all: build

setup:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed$$' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  if [ "$$(id -u)" = 0 ]; then SUDO=""; else SUDO="sudo"; fi; \
	  $$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q && \
	  $$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $$missing; \
	fi

$(BUILD_DIR)/CMakeCache.txt: | setup
	cmake -S . -B $(BUILD_DIR)

build: setup $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/perpetual-calendar

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	$(MAKE) fuzz-test

# The tests built and run under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: setup
	cmake -S . -B build-sanitize -DPC_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR) build-sanitize $(BENCH_DIR)
	rm -rf $(FUZZ_DIR)

# Fuzzing the core with libFuzzer (clang, AddressSanitizer, UBSan) in build-fuzz/.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: fuzz fuzz-build fuzz-test

$(FUZZ_DIR)/CMakeCache.txt: | setup
	cmake -S . -B $(FUZZ_DIR) -DPC_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DBUILD_TESTING=OFF

fuzz-build: setup $(FUZZ_DIR)/CMakeCache.txt
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets

# A few seconds of each target and a replay of every input in fuzz/crashes/.
fuzz-test: fuzz-build
	ctest --test-dir $(FUZZ_DIR)/fuzz --output-on-failure -j $(JOBS)

# Each target for FUZZ_SECONDS; what fails is saved in fuzz/crashes/<target>/.
fuzz: fuzz-build
	fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

# Packaging: `make package` builds the Debian package in $(BUILD_DIR);
# `make check-package` installs it on a clean Debian 12 (debootstrap, root
# or sudo), starts it as its menu entry does and purges it again.
PACKAGE_TOOLS := dpkg-dev
CHECK_PACKAGE_TOOLS := debootstrap desktop-file-utils xvfb x11-utils

.PHONY: package check-package

package: build
	@$(MAKE) --no-print-directory setup PACKAGES="$(PACKAGE_TOOLS)"
	cd $(BUILD_DIR) && cpack

check-package: package
	@$(MAKE) --no-print-directory setup PACKAGES="$(CHECK_PACKAGE_TOOLS)"
	scripts/check-package $$(ls -t $(BUILD_DIR)/perpetual-calendar_*.deb | head -n 1) $(BUILD_DIR)/check-package

# The screenshots in docs/ taken from the running program under Xvfb. The
# X server and the tools that find, drive and capture the windows are
# installed only for this target.
SCREENSHOT_PACKAGES := xvfb xdotool imagemagick

.PHONY: screenshots

screenshots: build
	@$(MAKE) --no-print-directory setup PACKAGES="$(SCREENSHOT_PACKAGES)"
	scripts/screenshots $(BUILD_DIR)

# make bench - the core's Google Benchmark suite, in its own Release build in
# build-bench/; libbenchmark-dev is installed here only, when missing.
BENCH_DIR ?= build-bench
BENCH_PACKAGES := libbenchmark-dev
BENCH_FLAGS ?= --benchmark_repetitions=9 --benchmark_min_time=0.2 --benchmark_report_aggregates_only=true

.PHONY: bench bench-setup bench-callgrind

bench-setup:
	@$(MAKE) --no-print-directory setup PACKAGES="$(PACKAGES) $(BENCH_PACKAGES)"

$(BENCH_DIR)/CMakeCache.txt: | bench-setup
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF

bench: bench-setup $(BENCH_DIR)/CMakeCache.txt
	cmake --build $(BENCH_DIR) -j $(JOBS) --target core_benchmark
	cd $(BENCH_DIR) && ./bench/core_benchmark $(BENCH_FLAGS)

# make bench-worst - the worst files the read bounds let in: the core steps
# (core_benchmark's BM_Worst*) and the windows' actions with their peak RSS.
WORST_DIR ?= $(BENCH_DIR)/worst-files

.PHONY: bench-worst

bench-worst: bench-setup $(BENCH_DIR)/CMakeCache.txt
	cmake --build $(BENCH_DIR) -j $(JOBS) --target core_benchmark make_worst window_actions
	mkdir -p $(WORST_DIR)
	for kind in reminded huge-name one-name; do \
	  $(BENCH_DIR)/bench/make_worst $$kind $(WORST_DIR)/$$kind.ini && \
	  $(BENCH_DIR)/bench/window_actions $(WORST_DIR)/$$kind.ini 5 || exit 1; \
	done
	cd $(BENCH_DIR) && ./bench/core_benchmark --benchmark_filter=Worst

# make bench-callgrind - instructions per call of the core's entry points,
# counted by callgrind (valgrind, installed here only): steady where times are not.
CALLGRIND_PACKAGES := valgrind

bench-callgrind: bench-setup $(BENCH_DIR)/CMakeCache.txt
	@$(MAKE) --no-print-directory setup PACKAGES="$(CALLGRIND_PACKAGES)"
	cmake --build $(BENCH_DIR) -j $(JOBS) --target core_benchmark
	bench/instructions $(BENCH_DIR)/bench/core_benchmark

# scripts/compare-remind: the start-up scan timed beside remind(1), with
# hyperfine, on the same generated events (jq reads hyperfine's figures).
COMPARE_PACKAGES := remind hyperfine jq

.PHONY: compare-remind-setup

compare-remind-setup:
	@$(MAKE) --no-print-directory setup PACKAGES="$(PACKAGES) $(COMPARE_PACKAGES)"

# scripts/startup-time: a private X server, yad to compare with, and the X
# headers of its map observer (bench/window_map_timer.cpp).
STARTUP_PACKAGES := xvfb yad libx11-dev libxdamage-dev

.PHONY: startup-setup

startup-setup:
	@$(MAKE) --no-print-directory setup PACKAGES="$(PACKAGES) $(STARTUP_PACKAGES)"

# The main window's year step with its repaint (bench/year_step_benchmark.cpp),
# offscreen, in the same Release build; make bench runs it too.
.PHONY: bench-year-step

bench: bench-year-step

bench-year-step: bench-setup $(BENCH_DIR)/CMakeCache.txt
	cmake --build $(BENCH_DIR) -j $(JOBS) --target year_step_benchmark
	cd $(BENCH_DIR) && QT_QPA_PLATFORM=offscreen ./bench/year_step_benchmark $(BENCH_FLAGS)
