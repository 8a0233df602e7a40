# The README's commands. Each works on a fresh Debian 12 machine: the first run
# installs what is missing with apt-get, then builds.

JOBS      ?= $(shell nproc)
BUILD     ?= build
CMAKE_GEN := -G Ninja
WERROR    := $(if $(CI),ON,OFF)

DEB_PACKAGES := cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev \
                libtwolame-dev twolame ffmpeg lame python3

.PHONY: all deps build demo test test-release test-asan test-fuzz fuzz clean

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

# Short runs of every fuzz harness (clang with libFuzzer, ASan and UBSan).
test-fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)/fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
	  -DORVO_FUZZ=ON -DORVO_TESTS=OFF -DORVO_FUZZ_SECONDS=$(or $(FUZZ_SECONDS),10)
	cmake --build $(BUILD)/fuzz -j $(JOBS)
	ctest --test-dir $(BUILD)/fuzz --output-on-failure

test: test-release test-asan test-fuzz

# The long fuzz campaign, by hand: FUZZ_SECONDS per harness (default 600).
fuzz:
	$(MAKE) test-fuzz FUZZ_SECONDS=$(or $(FUZZ_SECONDS),600)

clean:
	rm -rf $(BUILD)
