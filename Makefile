# The two commands: `make run` and `make test`; `make install` and
# `make package` for an installation.
BUILD_RELEASE ?= build
BUILD_TEST ?= build-test
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: run test deps test-deps bench-deps build build-test bench install uninstall package

# What building, installing and running need; the tests' own tools (the
# compositors, X tools and validators they run) come with `make test` only.
deps:
	@bash scripts/install-deps

test-deps:
	@bash scripts/install-deps --test

bench-deps:
	@bash scripts/install-deps --bench

build: deps
	cmake -S . -B $(BUILD_RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLYO_TESTS=OFF
	cmake --build $(BUILD_RELEASE) -j $(JOBS)

run: build
	./$(BUILD_RELEASE)/tallyo

build-test: test-deps
	cmake -S . -B $(BUILD_TEST) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTALLYO_SANITIZE=ON
	cmake --build $(BUILD_TEST) -j $(JOBS)
	@ln -sf $(BUILD_TEST)/compile_commands.json compile_commands.json

test: build-test
	ctest --test-dir $(BUILD_TEST) --output-on-failure -j $(JOBS) --timeout 300

# Installs into PREFIX (DESTDIR is honoured, as usual).
install: build
	cmake --install $(BUILD_RELEASE) --prefix $(PREFIX)

# Removes what the last `make install` put in place (its manifest).
uninstall:
	cmake --build $(BUILD_RELEASE) --target uninstall

# Makes tallyo_<version>_amd64.deb (and the image tools' package) in the
# current folder.
package: build
	cd $(BUILD_RELEASE) && cpack -G DEB -B $(CURDIR)/$(BUILD_RELEASE)/package
	cp $(BUILD_RELEASE)/package/tallyo*_*.deb .

bench: bench-deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLYO_TESTS=OFF -DTALLYO_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	@echo "benchmarks are in build-bench/bench/"
