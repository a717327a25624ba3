# The two commands: `make run` and `make test`.
BUILD_RELEASE ?= build
BUILD_TEST ?= build-test
JOBS ?= $(shell nproc)

.PHONY: run test deps build build-test bench

deps:
	@bash scripts/install-deps

build: deps
	cmake -S . -B $(BUILD_RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLYO_TESTS=OFF
	cmake --build $(BUILD_RELEASE) -j $(JOBS)

run: build
	./$(BUILD_RELEASE)/tallyo

build-test: deps
	cmake -S . -B $(BUILD_TEST) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTALLYO_SANITIZE=ON
	cmake --build $(BUILD_TEST) -j $(JOBS)
	@ln -sf $(BUILD_TEST)/compile_commands.json compile_commands.json

test: build-test
	ctest --test-dir $(BUILD_TEST) --output-on-failure -j $(JOBS) --timeout 300

bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLYO_TESTS=OFF -DTALLYO_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	@echo "benchmarks are in build-bench/bench/"
