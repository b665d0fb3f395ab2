# SPDX-License-Identifier: MIT
# The two commands of the README: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test build configure deps check-display format

run: check-display build
	scripts/run-tamsel $(BUILD)

test: build
	scripts/run-tests $(BUILD)

check-display:
	@scripts/run-tamsel --check-display

deps:
	scripts/install-deps

configure: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

format: configure
	cmake --build $(BUILD) --target format
