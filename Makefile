# The two entry points README.md names first; each does its own set-up.
JOBS ?= $(shell nproc)
SETUP_GROUPS ?= ui html
BUILD := build/dev

.PHONY: demo test build setup clean format

demo: build
	./$(BUILD)/src/cli/larkspan report examples/Inventory.vbp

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
