# The README's commands. Each works on a fresh Debian 12 machine: the first run
# installs what is missing with apt-get, then builds.

JOBS      ?= $(shell nproc)
BUILD     ?= build
CMAKE_GEN := -G Ninja
WERROR    := $(if $(CI),ON,OFF)

DEB_PACKAGES := cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev \
                libtwolame-dev twolame libebur128-dev libsoxr-dev ffmpeg lame python3 \
                libgtk-3-dev xvfb xauth libxtst-dev fonts-dejavu-core fonts-liberation \
                locales chromium
# make package: CPack's dependency search (dpkg-shlibdeps, file); make
# test-package: lintian.
DEB_PACKAGES += dpkg-dev file lintian
# sox: the reference resampler of the converter's tests
DEB_PACKAGES += sox

# The release's version, as CMakeLists.txt's project() gives it.
VERSION := $(shell grep -m 1 -o 'orvo VERSION [0-9.]*' CMakeLists.txt | cut -d ' ' -f 3)

.PHONY: all deps build demo test test-release test-asan test-tsan test-fuzz fuzz clean package test-package

all: build

# Installs the Debian packages that are missing (once; later runs find them all).
deps:
	@missing=""; for p in $(DEB_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	fi

$(BUILD)/release/build.ninja: | deps
	cmake -S . -B $(BUILD)/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVO_WERROR=$(WERROR)

build: deps $(BUILD)/release/build.ninja
	cmake --build $(BUILD)/release -j $(JOBS)

demo: build
	@tools/demo.sh $(BUILD)/release

test-release: build
	ctest --test-dir $(BUILD)/release --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B $(BUILD)/asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DORVO_SANITIZE=ON -DORVO_WERROR=$(WERROR)
	cmake --build $(BUILD)/asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(BUILD)/asan --output-on-failure -j $(JOBS)

# ThreadSanitizer over the converter's tests (several conversions at once share
# the encoder library, the settings, the log and the watcher's state): only
# their programs are built, so the run stays short.
TSAN_TESTS := layerforge_app_test layerforge_media_test layerforge_decode_test layerforge_audio_test
test-tsan: deps
	cmake -S . -B $(BUILD)/tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVO_TSAN=ON -DORVO_WERROR=$(WERROR)
	cmake --build $(BUILD)/tsan -j $(JOBS) --target vendle2 $(TSAN_TESTS)
	cd layerforge && for t in $(TSAN_TESTS); do \
	  ORVO_TEST_BUILD_DIR=$(abspath $(BUILD))/tsan TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
	    $(abspath $(BUILD))/tsan/layerforge/$$t --gtest_brief=1 || exit 1; \
	done

# Short runs of every fuzz harness (clang with libFuzzer, ASan and UBSan).
test-fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)/fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
	  -DORVO_FUZZ=ON -DORVO_TESTS=OFF -DORVO_FUZZ_SECONDS=$(or $(FUZZ_SECONDS),30)
	cmake --build $(BUILD)/fuzz -j $(JOBS)
	ctest --test-dir $(BUILD)/fuzz --output-on-failure -j $(JOBS)

# The Windows part installs its tools (mingw-w64, Wine) only when it comes.
test: test-release test-asan test-tsan test-fuzz test-package windows test-wine

# The long fuzz campaign, by hand: FUZZ_SECONDS per harness (default 600).
fuzz:
	$(MAKE) test-fuzz FUZZ_SECONDS=$(or $(FUZZ_SECONDS),600)

clean:
	rm -rf $(BUILD)

# The Debian package, $(DIST)/orvo_<version>_<arch>.deb, from the release
# build (CPack; dpkg-shlibdeps finds the dependencies). test-package installs
# it on this machine, tries the installed programs and removes it (as root;
# skipped otherwise).
package: build
	cd $(BUILD)/release && cpack -G DEB -B $(abspath $(BUILD))/release/cpack
	mkdir -p $(DIST)
	cp $(BUILD)/release/cpack/orvo_$(VERSION)_$(shell dpkg --print-architecture).deb $(DIST)/
	@echo $(DIST)/orvo_$(VERSION)_$(shell dpkg --print-architecture).deb

test-package: package
	packaging/linux/test_package.sh $(DIST)/orvo_$(VERSION)_$(shell dpkg --print-architecture).deb \
	  samples/wave/tone-stereo-44k.wav

# --- Windows -----------------------------------------------------------------
# Cross builds with mingw-w64 (POSIX-thread compilers, static runtime) for both
# architectures: $(BUILD)/win32 (i686, the programs' own platform) and
# $(BUILD)/win64 (x86_64). Only the x86_64 tests run, under wine64 in a Wine
# prefix inside the build folder; this machine cannot start 32-bit programs, so
# the i686 build leaves the tests out. The encoder library compiles twolame,
# and the audio module libebur128 and libsoxr, from Debian's source packages,
# which the first configure fetches (network, dpkg-dev). `make windows` packs
# dist/orvo-<version>-win32.zip and dist/orvo-<version>-win64.zip, with the
# licences and the documents inside, and puts beside them
# dist/orvo-<version>-source.zip (the source of the release, the encoder
# library's included) and the three source packages as fetched (twolame
# compiled into Vendle2.Dll, libebur128 and libsoxr into the programs).
# WINE_MODULES names the modules whose tests test-wine builds and runs;
# tests/wine drives both programs' dialogs on a private Xvfb display. That
# run may go once more when it fails: a fresh Wine prefix on a new display
# has once failed to start the driver at all, with nothing in its log.
WIN_DEB_PACKAGES  := cmake ninja-build libgtest-dev g++-mingw-w64-i686-posix \
                     g++-mingw-w64-x86-64-posix dpkg-dev zip
WINE_DEB_PACKAGES := wine wine64 fonts-wine xvfb imagemagick
WINE_MODULES      ?= platform common recdb mpegdec audio vendle2 airtally layerforge tests/dialogs \
                     tests/wine
DIST              ?= dist

.PHONY: deps-windows deps-wine windows test-wine

# Installs the Debian packages named in $(1) that are missing.
define install_missing
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	fi
endef

deps-windows:
	$(call install_missing,$(WIN_DEB_PACKAGES))

deps-wine: deps-windows
	$(call install_missing,$(WINE_DEB_PACKAGES))

$(BUILD)/win64/build.ninja: | deps-windows
	cmake -S . -B $(BUILD)/win64 $(CMAKE_GEN) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64-mingw.cmake \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVO_WERROR=$(WERROR)

$(BUILD)/win32/build.ninja: | deps-windows
	cmake -S . -B $(BUILD)/win32 $(CMAKE_GEN) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-mingw.cmake \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVO_WERROR=$(WERROR) -DORVO_TESTS=OFF

windows: deps-windows $(BUILD)/win64/build.ninja $(BUILD)/win32/build.ninja
	cmake --build $(BUILD)/win64 -j $(JOBS)
	cmake --build $(BUILD)/win32 -j $(JOBS)
	packaging/windows/pack.sh $(BUILD)/win32 win32 $(DIST)
	packaging/windows/pack.sh $(BUILD)/win64 win64 $(DIST)

# The programs' resources (version, manifest, icons), read from the files.
WINE_MODULES += packaging/windows

test-wine: deps-wine $(BUILD)/win64/build.ninja
	cmake --build $(BUILD)/win64 -j $(JOBS) --target $(addsuffix /all,$(WINE_MODULES))
	@status=0; for m in $(WINE_MODULES); do \
	  again=""; [ "$$m" = tests/wine ] && again="--repeat until-pass:2"; \
	  ctest --test-dir $(BUILD)/win64/$$m --output-on-failure --timeout 900 $$again || status=1; \
	done; exit $$status
