# Thin wrapper over CMake + Ninja. `make run` and `make test` install what they need first.
BUILD      ?= build
BUILD_REL  ?= build-release
BUILD_FUZZ ?= build-fuzz
BUILD_SAN  ?= build-sanitize
BUILD_TSAN ?= build-tsan
CMAKE_ARGS ?=
# ccache, when the machine has it, makes rebuilds in other folders of the same sources cheap.
LAUNCHER   := $(if $(shell command -v ccache),-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Paths relative to the checkout, so other checkouts of the same sources share the cache.
export CCACHE_BASEDIR ?= $(CURDIR)
JOBS       ?= $(shell nproc)

# Everything the build, the tests, the benchmarks and the demo need on Debian 12.
DEB_PACKAGES := build-essential cmake ninja-build pkg-config ccache \
	qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev fonts-dejavu-core xdg-utils \
	qt6-l10n-tools qt6-translations-l10n \
	libcdio-dev libudev-dev libmp3lame-dev \
	libgtest-dev libgmock-dev libbenchmark-dev \
	libmpg123-dev libtag1-dev libdiscid-dev zlib1g-dev lame cd-paranoia \
	libflac-dev flac libebur128-dev ffmpeg libopusenc-dev opus-tools libcurl4-openssl-dev libssl-dev openssl \
	clang libclang-rt-14-dev xvfb xauth \
	desktop-file-utils appstream librsvg2-bin \
	zsh python3-pytest python3-pyatspi gir1.2-atspi-2.0 at-spi2-core dbus python3-mutagen mpg123

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps build build-app test e2e screenshots install icons run display bench fuzz sanitize tsan format clean deb deb-deps

all: build

deps:
	@missing=$$(for p in $(DEB_PACKAGES); do \
		dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; \
	done); \
	if [ -n "$$missing" ]; then \
		echo "Installing:" $$missing; \
		$(SUDO) apt-get update -qq && \
		DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(LAUNCHER) $(CMAKE_ARGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# What the program and the demo need, and nothing of the tests: the first `make run` stays short.
APP_TARGETS := korvala korvala_cdread korvala_lame_enc korvala-make-disc
build-app: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target $(APP_TARGETS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 300

# The real program under a private Xvfb, driven through its accessibility tree (also part of
# `make test`). Screenshots of failed tests land in $(BUILD)/e2e.
e2e: build-app
	/usr/bin/python3 -m pytest -p no:cacheprovider -q --bin-dir $(BUILD)/bin tests/e2e

# The README's pictures of the five pages, taken of the real program the way `make e2e` runs it.
screenshots: build-app
	/usr/bin/python3 tests/e2e/take_screenshots.py --bin-dir $(BUILD)/bin --out docs/screenshots

# `make install PREFIX=~/.local` (or as root with the default) installs the program, its private
# libraries, the help page, the desktop entry, the metainfo and the icons.
PREFIX ?= /usr/local
install: build-app
	cmake --build $(BUILD) -j $(JOBS) --target korvala-cli korvala_completion
	cmake --install $(BUILD) --prefix $(PREFIX)

# `make deb` builds korvala_<version>_<arch>.deb in $(DEB_OUT) with debhelper from debian/ (the
# same install rules as `make install`) and fails on any lintian error or warning. Its tools are
# installed here only, not by `make deps`.
DEB_TOOLS := debhelper lintian dpkg-dev
DEB_OUT   ?= build-deb
DEB_FILE   = $(DEB_OUT)/korvala_$(shell dpkg-parsechangelog -S Version)_$(shell dpkg --print-architecture).deb
deb-deps: deps
	@missing=$$(for p in $(DEB_TOOLS); do \
		dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; \
	done); \
	if [ -n "$$missing" ]; then \
		echo "Installing:" $$missing; \
		$(SUDO) apt-get update -qq && \
		DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

deb: deb-deps
	dpkg-checkbuilddeps
	rm -f $(DEB_OUT)/korvala_*.deb
	KORVALA_DEB_OUT=$(abspath $(DEB_OUT)) debian/rules binary
	lintian --fail-on error,warning $(DEB_FILE)
	@echo "Built $(DEB_FILE)"

# The PNG icons are rendered from the SVG and committed; run after changing the SVG.
ICON_SVG := data/icons/hicolor/scalable/apps/org.korvala.Korvala.svg
icons:
	for s in 16 24 32 48 64 128 256; do \
		rsvg-convert -w $$s -h $$s $(ICON_SVG) -o data/icons/hicolor/$${s}x$${s}/apps/org.korvala.Korvala.png; \
	done

# The demo: a generated disc image in a virtual drive, named in the local disc database, in a
# profile kept inside the build folder.
DEMO := $(abspath $(BUILD))/demo
run: display build-app
	@mkdir -p $(DEMO)/config/korvala $(DEMO)/data $(DEMO)/home/Music $(DEMO)/runtime && chmod 700 $(DEMO)/runtime
	$(BUILD)/bin/korvala-make-disc --style tones \
		--cdplayer-ini $(DEMO)/data/korvala/cdplayer.ini --artist Korvala --album "Demo Disc" \
		--year 2024 --genre Ambient --title "Arpeggio in C" --title "Arpeggio in D" \
		--title "Arpeggio in E" --title "Arpeggio in G" \
		$(DEMO)/demo-disc.cue 2250 2625 1875 2250
	@echo "$(DEMO)/demo-disc.cue" > $(DEMO)/config/korvala/virtual-drives
	cd $(DEMO) && XDG_RUNTIME_DIR=$(DEMO)/runtime HOME=$(DEMO)/home XDG_CONFIG_HOME=$(DEMO)/config XDG_DATA_HOME=$(DEMO)/data \
		$(abspath $(BUILD))/bin/korvala

display:
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "make run needs a graphical display (DISPLAY or WAYLAND_DISPLAY is not set)."; \
		echo "On a headless machine, try: xvfb-run -a make run"; exit 1; fi

# Every bench runs, each held to its limits; the target fails after them if any one failed.
bench: deps
	cmake -S . -B $(BUILD_REL) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVALA_BENCH=ON -DKORVALA_TESTS=OFF
	cmake --build $(BUILD_REL) -j $(JOBS)
	@failed=""; for b in $(BUILD_REL)/bin/bench_*; do \
		[ -x "$$b" ] || continue; "$$b" || failed="$$failed $${b##*/}"; \
	done; \
	if [ -n "$$failed" ]; then echo "make bench: over a limit or failed:$$failed"; exit 1; fi

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, in its own build folder.
SAN_FLAGS := -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
sanitize: deps
	cmake -S . -B $(BUILD_SAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug $(LAUNCHER) \
		-DCMAKE_CXX_FLAGS="$(SAN_FLAGS)" -DCMAKE_C_FLAGS="$(SAN_FLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS="$(SAN_FLAGS)" -DCMAKE_SHARED_LINKER_FLAGS="$(SAN_FLAGS)"
	cmake --build $(BUILD_SAN) -j $(JOBS)
	cd $(BUILD_SAN) && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
		UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS) --timeout 600

# The thread tests under ThreadSanitizer (also part of CI): the jobs, lookups and sessions, the
# CLI, and the window's suites, which run jobs and lookups on worker threads. Reports that lie
# inside Debian's Qt, GLib and glibc, which are not built for the sanitizer, are suppressed by
# tests/tsan.supp; any other report fails its test. die_after_fork=0: the desktop tests start a
# private dbus-daemon, which forks and at once runs another program.
TSAN_FLAGS := -fsanitize=thread -fno-omit-frame-pointer
tsan: deps
	cmake -S . -B $(BUILD_TSAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug $(LAUNCHER) \
		-DCMAKE_CXX_FLAGS="$(TSAN_FLAGS)" -DCMAKE_C_FLAGS="$(TSAN_FLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS="$(TSAN_FLAGS)" -DCMAKE_SHARED_LINKER_FLAGS="$(TSAN_FLAGS)"
	cmake --build $(BUILD_TSAN) -j $(JOBS)
	cd $(BUILD_TSAN) && QT_QPA_PLATFORM=offscreen \
		TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp second_deadlock_stack=1 die_after_fork=0" \
		ctest --output-on-failure -j $(JOBS) --timeout 600 -R '$(TSAN_TESTS)'
TSAN_TESTS ?= Loudness|Engine|Cddb|Convert|Pool|Exact|Extract|Job|Session|Cli|Window|Desktop|Matches|Names|RowOutcome|SettingsPage|Offset

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DKORVALA_FUZZ=ON -DKORVALA_TESTS=OFF
	cmake --build $(BUILD_FUZZ) -j $(JOBS) --target korvala_fuzzers
	@for f in $(BUILD_FUZZ)/bin/fuzz_*; do \
		mkdir -p $(BUILD_FUZZ)/corpus/$$(basename $$f); \
		echo "== $$f"; "$$f" -max_total_time=60 $(BUILD_FUZZ)/corpus/$$(basename $$f) || exit 1; \
	done

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(BUILD_REL) $(BUILD_FUZZ) $(BUILD_SAN) $(BUILD_TSAN)
