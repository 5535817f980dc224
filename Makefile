# The two entry points README.md names first; each does its own set-up.
JOBS ?= $(shell nproc)
SETUP_GROUPS ?= tests ui html
BUILD := build/dev

.PHONY: demo test build setup clean format

# The program alone, in a build of its own without the tests.
demo:
	scripts/setup.sh
	cmake --preset demo >/dev/null
	cmake --build build/demo -j $(JOBS) --target larkspan
	./build/demo/src/cli/larkspan report examples/Inventory.vbp

test: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

build: setup
	cmake --preset dev >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

setup:
	scripts/setup.sh $(SETUP_GROUPS)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h' '*.c')

clean:
	rm -rf build
