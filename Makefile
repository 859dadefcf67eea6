# Convenience targets over CMake.
#   make demo   build, then translate a copy of examples/demo.pcb into
#               build/demo.dsn
#   make test   build, then run every unit and whole-run test
#   make bench  build, then time the translator on large generated boards
# Tools a fresh Debian machine lacks (compiler, cmake, GoogleTest) are
# installed first with apt-get.
BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= 4
BUILD_PATH := $(abspath $(BUILD_DIR))

.PHONY: all deps build demo test bench clean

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

clean:
	rm -rf $(BUILD_PATH)
