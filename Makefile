# Convenience targets over CMake.
#   make demo     build the program only, then translate a copy of
#                 examples/demo.pcb into build/demo.dsn
#   make test     build the program and its tests, then run every unit and
#                 whole-run test
#   make package  build the program only, then the Debian package
#                 build/boardxlate_VERSION_ARCH.deb
#   make bench    build, then time the translator on large generated boards
#   make windows  cross-build build-windows/boardxlate.exe and the zip
#                 build-windows/boardxlate-VERSION-win64.zip
#   make windows-test  then run every whole-run test against it under wine
# Each target first installs with apt-get the tools a fresh Debian machine
# lacks for it (see the groups of .ci/run): the demo only a C++20 compiler,
# CMake and make; the tests also GoogleTest, an SVG renderer and groff; the
# Windows targets the MinGW-w64 cross compiler and wine.
BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= 4
BUILD_PATH := $(abspath $(BUILD_DIR))
WINDOWS_BUILD_DIR ?= build-windows
WINDOWS_BUILD_PATH := $(abspath $(WINDOWS_BUILD_DIR))

.PHONY: all deps program build demo test package bench windows windows-test clean

all: build

deps:
	@bash .ci/run --deps program tests

# The program alone. A build folder made here leaves the tests out, so that
# no test tool is needed; one that "make test" has set up keeps them and
# only the program is built.
program:
	@bash .ci/run --deps program
	cmake -S . -B $(BUILD_PATH) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  $(if $(wildcard $(BUILD_PATH)/CMakeCache.txt),,-DBOARDXLATE_TESTS=OFF)
	cmake --build $(BUILD_PATH) --target boardxlate -j$(JOBS)

build: deps
	cmake -S . -B $(BUILD_PATH) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DBOARDXLATE_TESTS=ON
	cmake --build $(BUILD_PATH) -j$(JOBS)

demo: program
	cp examples/demo.pcb $(BUILD_PATH)/demo.pcb
	cd $(BUILD_PATH) && ./boardxlate demo.pcb

test: build
	ctest --test-dir $(BUILD_PATH) --output-on-failure -j$(JOBS)

package: program
	@bash .ci/run --deps package
	cd $(BUILD_PATH) && cpack -G DEB

bench: build
	bench/run_bench.sh $(BUILD_PATH)

windows:
	@bash .ci/run --deps program windows
	cmake -S . -B $(WINDOWS_BUILD_PATH) -DCMAKE_BUILD_TYPE=Release -DBOARDXLATE_TESTS=OFF \
	  -DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/mingw-w64-x86_64.cmake)
	cmake --build $(WINDOWS_BUILD_PATH) -j$(JOBS)

windows-test: windows
	@bash .ci/run --deps wine
	tests/run_e2e_wine.sh $(WINDOWS_BUILD_PATH)/boardxlate.exe $(JOBS)

clean:
	rm -rf $(BUILD_PATH) $(WINDOWS_BUILD_PATH)
