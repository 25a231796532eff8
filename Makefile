# The two commands a new machine needs: `make example` and `make test`.
PRESET ?= default
BUILD_DIR := build/$(PRESET)

.PHONY: all build example test clean

all: build

build:
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j 2

# Writes the two bulletin screens from the sample files in examples/.
example: build
	cd examples && ../$(BUILD_DIR)/brellnx

test: build
	ctest --preset $(PRESET)

clean:
	rm -rf build
