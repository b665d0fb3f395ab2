# SPDX-License-Identifier: MIT
# The two commands of the README: `make run` and `make test`. `make test-clean-debian12` and
# `make test-clean-debian13` run `make test` on a freshly installed Debian (a throwaway chroot;
# needs root or sudo).
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test build build-app configure deps check-display format test-clean-debian12 test-clean-debian13

run: check-display build-app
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

# Only what running needs: the app and the characters it reads from the build tree, a third
# of the whole build (tests and benchmarks are built by `make test`).
build-app: configure
	cmake --build $(BUILD) -j $(JOBS) --target tamsel

format: configure
	cmake --build $(BUILD) --target format

test-clean-debian12:
	scripts/test-clean-debian 12

test-clean-debian13:
	scripts/test-clean-debian 13
