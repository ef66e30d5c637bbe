# make run      - install what is missing, build the program, start it in this folder
# make test     - install what is missing, build, run every test headless
# make build    - build the program at build/perpetual-calendar, and its tests
# make format   - clang-format every tracked C++ source in place
# The other targets (sanitize, fuzz*, package, check-package, screenshots,
# bench*) are described where they are defined below.

# Build folders, one per configuration.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
FUZZ_DIR ?= build-fuzz
BENCH_DIR ?= build-bench
WORST_DIR ?= $(BENCH_DIR)/worst-files

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# What `make build` and `make bench-build` build; empty builds everything.
TARGETS ?=
FUZZ_SECONDS ?= 60
BENCH_FLAGS ?= --benchmark_repetitions=9 --benchmark_min_time=0.2 --benchmark_report_aggregates_only=true

# Debian packages, one row per purpose; each target installs the rows it
# needs, when missing.
# The compiler, Qt (its print support included) and the font the program is
# built, run and tested with; libical reads and writes the iCalendar files;
# Qt's own Russian translations for its standard dialogs.
BUILD_PACKAGES         := cmake make g++ qt6-base-dev libgl-dev fonts-liberation2 libical-dev qt6-translations-l10n
# The tests: the install and autostart tests validate the desktop entries and
# start them with GLib's reader (gio) and dex, the icon test renders the SVG,
# the file identity test sets and reads ACLs and extended attributes, the
# notification tests run a bus daemon of their own, the iCalendar tests read
# the export with another reader, the print test reads the PDF back, the
# rule test computes Easter with dateutil.
TEST_PACKAGES          := desktop-file-utils libglib2.0-bin dex qt6-svg-dev acl attr dbus-daemon python3-icalendar \
                          poppler-utils python3-dateutil
# The fuzz targets (make test runs them too): clang with libFuzzer's runtime.
FUZZ_PACKAGES          := clang libclang-rt-14-dev
# make run, make test, make build and every target built on them.
PACKAGES               := $(BUILD_PACKAGES) $(TEST_PACKAGES) $(FUZZ_PACKAGES)
# make bench: the Google Benchmark library.
BENCH_PACKAGES         := libbenchmark-dev
# make bench-callgrind: instruction counts.
CALLGRIND_PACKAGES     := valgrind
# scripts/compare-remind and scripts/compare-terminal: the programs timed
# beside ours, the timer, and jq to read the timer's figures.
COMPARE_PACKAGES       := remind gcal hyperfine jq
# scripts/startup-time: a private X server, yad to compare with, a session
# bus, and the X headers of its observer (bench/window_map_timer.cpp: the
# map, XDamage and the XTest key presses of the year step).
STARTUP_PACKAGES       := xvfb yad dbus libx11-dev libxdamage-dev libxtst-dev
# make format: the formatter.
FORMAT_PACKAGES        := clang-format
# make screenshots: the X server and the tools that find, drive and capture
# the windows.
SCREENSHOT_PACKAGES    := xvfb xdotool imagemagick
# make package: cpack's Debian generator.
PACKAGE_PACKAGES       := dpkg-dev
# make check-package: a clean Debian 12, the menu entry's check, an X server
# and the tools that find its window.
CHECK_PACKAGE_PACKAGES := debootstrap desktop-file-utils xvfb x11-utils

.PHONY: all setup build run test sanitize clean format \
        fuzz fuzz-build fuzz-test package check-package screenshots \
        bench-setup bench-build bench bench-year-step bench-worst bench-ics bench-callgrind \
        compare-remind-setup startup-setup

all: build

# $(call install-missing,PACKAGES): apt-get install those not installed yet,
# non-interactive, as root or through sudo.
define install-missing
	@missing=""; \
	for p in $(1); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed$$' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  if [ "$$(id -u)" = 0 ]; then SUDO=""; else SUDO="sudo"; fi; \
	  $$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q && \
	  $$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $$missing; \
	fi
endef

setup:
	$(call install-missing,$(PACKAGES))

# The program and its tests in $(BUILD_DIR)/; the benchmarks are in the bench
# build only.
$(BUILD_DIR)/CMakeCache.txt: | setup
	cmake -S . -B $(BUILD_DIR)

build: setup $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS) $(if $(TARGETS),--target $(TARGETS))

# The program alone, for a quick start: the terminal front, the window
# program and its commands module; the tests are built by `make test`.
RUN_TARGETS := perpetual-calendar perpetual-calendar-window perpetual-calendar-commands

run: setup $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS) --target $(RUN_TARGETS)
	./$(BUILD_DIR)/perpetual-calendar

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	$(MAKE) fuzz-test

# The tests built and run under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: setup
	cmake -S . -B $(SANITIZE_DIR) -DPC_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR) $(BENCH_DIR)

# The style is in .clang-format.
format:
	$(call install-missing,$(FORMAT_PACKAGES))
	git ls-files -z '*.cpp' '*.h' | xargs -0 -r clang-format -i

# Fuzzing the core with libFuzzer (clang, AddressSanitizer, UBSan) in $(FUZZ_DIR)/.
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

# make package builds the Debian package in $(BUILD_DIR)/; make check-package
# installs it on a clean Debian 12 (debootstrap, root or sudo), starts it as
# its menu entry does and purges it again.
package: build
	$(call install-missing,$(PACKAGE_PACKAGES))
	cd $(BUILD_DIR) && cpack

check-package: package
	$(call install-missing,$(CHECK_PACKAGE_PACKAGES))
	scripts/check-package $$(ls -t $(BUILD_DIR)/perpetual-calendar_*.deb | head -n 1) $(BUILD_DIR)/check-package

# The screenshots in docs/, taken from the running program under Xvfb.
screenshots: build
	$(call install-missing,$(SCREENSHOT_PACKAGES))
	scripts/screenshots $(BUILD_DIR)

# The bench build: Release, in $(BENCH_DIR)/, with the benchmarks and timing
# tools of bench/ (PC_BENCH) and without the tests. It is configured on every
# call, so that a folder made before PC_BENCH gets it too.
bench-setup:
	$(call install-missing,$(PACKAGES) $(BENCH_PACKAGES))

bench-build: setup
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DPC_BENCH=ON >/dev/null
	cmake --build $(BENCH_DIR) -j $(JOBS) $(if $(TARGETS),--target $(TARGETS))

# make bench - the year step, then the core's Google Benchmark suite.
bench: bench-year-step
	$(MAKE) --no-print-directory bench-build TARGETS=core_benchmark
	cd $(BENCH_DIR) && ./bench/core_benchmark $(BENCH_FLAGS)

# The main window's year step with its repaint (bench/year_step_benchmark.cpp),
# offscreen.
bench-year-step: bench-setup
	$(MAKE) --no-print-directory bench-build TARGETS=year_step_benchmark
	cd $(BENCH_DIR) && QT_QPA_PLATFORM=offscreen ./bench/year_step_benchmark $(BENCH_FLAGS)

# The iCalendar import: one long line of 1 to 8 MiB in each place a line
# can stand, and the worst files within the import's bound.
bench-ics: bench-setup
	$(MAKE) --no-print-directory bench-build TARGETS=ics_import_benchmark
	cd $(BENCH_DIR) && ./bench/ics_import_benchmark --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

# The worst files the read bounds let in: the core steps (core_benchmark's
# BM_Worst*) and the windows' actions with their peak RSS.
bench-worst: bench-setup
	$(MAKE) --no-print-directory bench-build TARGETS="core_benchmark make_worst window_actions"
	mkdir -p $(WORST_DIR)
	for kind in reminded huge-name one-name; do \
	  $(BENCH_DIR)/bench/make_worst $$kind $(WORST_DIR)/$$kind.ini && \
	  $(BENCH_DIR)/bench/window_actions $(WORST_DIR)/$$kind.ini 5 || exit 1; \
	done
	cd $(BENCH_DIR) && ./bench/core_benchmark --benchmark_filter=Worst

# Instructions per call of the core's entry points, counted by callgrind:
# steady where times are not.
bench-callgrind: bench-setup
	$(call install-missing,$(CALLGRIND_PACKAGES))
	$(MAKE) --no-print-directory bench-build TARGETS=core_benchmark
	bench/instructions $(BENCH_DIR)/bench/core_benchmark

# The set-up of scripts/compare-remind, scripts/compare-terminal and
# scripts/startup-time.
compare-remind-setup:
	$(call install-missing,$(PACKAGES) $(COMPARE_PACKAGES))

startup-setup:
	$(call install-missing,$(PACKAGES) $(STARTUP_PACKAGES))
