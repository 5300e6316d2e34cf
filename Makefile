# The quick start is run.sh and test.sh (see README.md); make run and
# make test do the same once the Debian packages are there.
BUILD ?= build
SANITIZE ?= OFF
# ThreadSanitizer for the tests that run threads: TSAN=ON TESTS='regex'
TSAN ?= OFF
TESTS ?=
# Another C++ compiler for the build, e.g. COMPILER=clang++
COMPILER ?=
JOBS ?= $(shell nproc)

.PHONY: run test build bench clean windows arm64

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DPEXMOOR_SANITIZE=$(SANITIZE) -DPEXMOOR_TSAN=$(TSAN) \
	  $(if $(COMPILER),-DCMAKE_CXX_COMPILER=$(COMPILER))
	cmake --build $(BUILD) -j $(JOBS)

# Builds pexmoor alone and runs it in results/; see run.sh.
run:
	bash run.sh

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) $(if $(TESTS),-R '$(TESTS)')

# The sweep's benchmark runs a numpy version of its study beside it.
bench: build
	bash -c 'source scripts/debian-packages.sh && need_packages python3-numpy'
	./$(BUILD)/pexmoor_bench
	./$(BUILD)/pexmoor_sweep_bench

# pexmoor.exe and its companions, pexmoor.dll (the C interface) and its C
# example for 64-bit Windows, cross-built with mingw-w64 into build-windows
windows:
	cmake --no-warn-unused-cli -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
	cmake --build build-windows -j $(JOBS) --target pexmoor pexmoor-plot pexmoor-sweep \
	  pexmoor_shared pexmoor_example

# pexmoor, its companions and the portable unit tests for Linux on ARM64,
# cross-built with g++-aarch64-linux-gnu into build-arm64; they run under
# qemu-aarch64
arm64:
	cmake --no-warn-unused-cli -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DCMAKE_BUILD_TYPE=Release
	cmake --build build-arm64 -j $(JOBS) --target pexmoor pexmoor-plot pexmoor-sweep pexmoor_portable_tests

clean:
	rm -rf build build-asan build-clang build-windows build-arm64
