# Convenience targets over CMake.
#   make demo   build, then translate a copy of examples/demo.pcb into
#               build/demo.dsn
#   make test   build, then run every unit and whole-run test
#   make bench  build, then time the translator on large generated boards
#   make windows       cross-build build-windows/boardxlate.exe and the zip
#                      build-windows/boardxlate-VERSION-win64.zip
#   make windows-test  then run every whole-run test against it under wine
# Tools a fresh Debian machine lacks (compiler, cmake, GoogleTest; the
# MinGW-w64 cross compiler and wine for the Windows targets only) are
# installed first with apt-get.
BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= 4
BUILD_PATH := $(abspath $(BUILD_DIR))
WINDOWS_BUILD_DIR ?= build-windows
WINDOWS_BUILD_PATH := $(abspath $(WINDOWS_BUILD_DIR))

.PHONY: all deps build demo test bench clean deps-windows windows windows-test

all: build

deps:
	@bash .ci/run --deps-only

build: deps
	cmake -S . -B $(BUILD_PATH) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	cmake --build $(BUILD_PATH) -j$(JOBS)

demo: build
	cp examples/demo.pcb $(BUILD_PATH)/demo.pcb
	cd $(BUILD_PATH) && ./boardxlate demo.pcb

test: build
	ctest --test-dir $(BUILD_PATH) --output-on-failure -j$(JOBS)

bench: build
	bench/run_bench.sh $(BUILD_PATH)

deps-windows:
	@bash .ci/run --deps-only windows

windows: deps-windows
	cmake -S . -B $(WINDOWS_BUILD_PATH) -DCMAKE_BUILD_TYPE=Release -DBOARDXLATE_TESTS=OFF \
	  -DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/mingw-w64-x86_64.cmake)
	cmake --build $(WINDOWS_BUILD_PATH) -j$(JOBS)

windows-test: windows
	@bash .ci/run --deps-only wine
	tests/run_e2e_wine.sh $(WINDOWS_BUILD_PATH)/boardxlate.exe $(JOBS)

clean:
	rm -rf $(BUILD_PATH) $(WINDOWS_BUILD_PATH)
