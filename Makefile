# Glintrex Saver: `make test` and `make demo` do everything on a fresh Debian 12.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 600
CMAKE_GEN := -G Ninja
NATIVE := build/native
ASAN := build/asan
WIN64 := build/win64
WIN32 := build/win32

.PHONY: all deps build native asan win64 win32 test unit e2e demo try fuzz bench clean

all: build

deps:
	@scripts/install-deps.sh

build: deps win64 win32 native

native: deps
	cmake -S . -B $(NATIVE) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLINTREX_WIN64_BIN=$(CURDIR)/$(WIN64)/bin
	cmake --build $(NATIVE) -j $(JOBS)

asan: deps
	cmake -S . -B $(ASAN) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DGLINTREX_SANITIZE=ON -DGLINTREX_BENCH=OFF
	cmake --build $(ASAN) -j $(JOBS)

win64: deps
	cmake -S . -B $(WIN64) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-x86_64.cmake
	cmake --build $(WIN64) -j $(JOBS)

win32: deps
	cmake -S . -B $(WIN32) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-i686.cmake
	cmake --build $(WIN32) -j $(JOBS)

# Every test: native unit tests, the same under the sanitizers, and the
# Windows programs end to end under Wine.
test: build asan
	cd $(NATIVE) && ctest -L unit --output-on-failure -j $(JOBS)
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest -L unit --output-on-failure -j $(JOBS)
	cd $(NATIVE) && ctest -L e2e --output-on-failure

unit: native
	cd $(NATIVE) && ctest -L unit --output-on-failure -j $(JOBS)

e2e: win64 native
	cd $(NATIVE) && ctest -L e2e --output-on-failure

demo: win64 native
	scripts/demo.sh

# Your own movie as a package, installed and played under Wine:
# make try MOVIE=path/to/movie.swf [NAME="My Saver"] [INSTALL=wizard] [PACK_OPTIONS="--banner-text ..."]
# Builds only the packing tool of the native tree.
try: deps win64
	@test -n "$(MOVIE)" || { echo 'usage: make try MOVIE=path/to/movie.swf [NAME=...] [INSTALL=silent|wizard] [PACK_OPTIONS=...]'; exit 2; }
	cmake -S . -B $(NATIVE) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLINTREX_WIN64_BIN=$(CURDIR)/$(WIN64)/bin
	cmake --build $(NATIVE) -j $(JOBS) --target glintrex-pack
	scripts/try.sh "$(MOVIE)" $(PACK_OPTIONS)

bench: native
	$(NATIVE)/bin/glintrex_bench

fuzz: deps
	CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz $(CMAKE_GEN) -DGLINTREX_FUZZ=ON -DGLINTREX_BENCH=OFF
	cmake --build build/fuzz -j $(JOBS) --target fuzz_targets
	scripts/fuzz.sh $(FUZZ_SECONDS)

clean:
	rm -rf build out
