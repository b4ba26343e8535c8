# Velorix top-level commands. See README.md.
JOBS ?= $(shell nproc)
CMAKE_GEN := -G Ninja
# How long `make fuzz` runs each fuzz target.
FUZZ_SECONDS ?= 60

.PHONY: all deps test run bench fuzz build build-asan package install-test clean

all: build

deps:
	bash scripts/install-deps.sh build

build: deps
	cmake -S . -B build/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS)

build-asan: deps
	cmake -S . -B build/asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DVLX_SANITIZE=ON
	cmake --build build/asan -j $(JOBS)

# The whole suite, once optimised (-O2) and once under AddressSanitizer + UBSan.
test: build build-asan
	cd build/release && ctest --output-on-failure -j $(JOBS)
	cd build/asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS)

# The main job on the bundled example.
run: build
	bash scripts/run-example.sh build/release

# The Debian package of the optimised build: build/release/velorix_<version>_<arch>.deb.
package: build
	cmake --build build/release --target package

# The package built, installed into a clean Debian 12 root, used and removed (needs root and the
# network; otherwise it is unpacked and its vlxexport run). See scripts/install-test.sh.
install-test: build
	bash scripts/install-test.sh build/release

bench:
	bash scripts/install-deps.sh bench
	cmake -S . -B build/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS)
	bash bench/run.sh build/release

# Every fuzz target (clang, libFuzzer + ASan + UBSan) for FUZZ_SECONDS on a copy of its seed corpus.
fuzz:
	bash scripts/install-deps.sh fuzz
	cmake -S . -B build/fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
		-DVLX_SANITIZE=ON -DVLX_FUZZ=ON -DVLX_BUILD_TESTS=OFF -DVLX_BUILD_BENCH=OFF -DVLX_BUILD_GUI=OFF
	cmake --build build/fuzz -j $(JOBS)
	bash fuzz/run.sh build/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build
