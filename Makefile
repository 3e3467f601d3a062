# The two commands a new user needs: `make run` and `make test`.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
ROM ?=

.PHONY: deps build run test test-default test-sanitize package package-check bench fuzz format clean

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

run: build
	@bash scripts/run.sh "$(ROM)"

# The package is inspected once both builds have passed (also under make -j:
# it shares the normal build's folder).
test: test-default test-sanitize
	@$(MAKE) --no-print-directory package-check

test-default: deps
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)
	ctest --preset default -j $(JOBS)

test-sanitize: deps
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

# The Debian package of the normal build, copied here: apt install ./tolvane_*.deb
package: build
	@deb=$$(bash scripts/package.sh) && rm -f tolvane_*.deb && cp "$$deb" . && echo "$$(basename "$$deb")"

# Builds the package and inspects it with dpkg-deb (part of `make test`).
package-check: build
	@bash scripts/package-check.sh

bench: build
	cmake --build --preset default --target benchmarks -j $(JOBS)
	@bash scripts/bench.sh

fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	@bash scripts/fuzz.sh $(FUZZ_SECONDS)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
