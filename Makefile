# Entry points for newcomers and CI. The real build is CMake; this file only
# makes sure the machine has what the build needs and picks the build folders.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=

.PHONY: all deps configure run test asan bench fuzz docs format tidy install clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@sh tools/ensure-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS) >/dev/null

run: all
	$(BUILD)/demo/qvdemo

test: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

asan: deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON \
	  -DQV_END_TO_END=OFF $(CMAKE_ARGS) >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -L unit

bench: all
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b || exit 1; done

fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_FUZZ=ON \
	  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang $(CMAKE_ARGS) >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	@for f in $(FUZZ_BUILD)/tests/fuzz/fuzz_*; do \
	  name=$$(basename $$f); mkdir -p $(FUZZ_BUILD)/corpus/$$name; \
	  echo "== $$name"; $$f -max_total_time=$${FUZZ_SECONDS:-60} \
	    $(FUZZ_BUILD)/corpus/$$name tests/fuzz/corpus/$$name || exit 1; done

# The API reference from the headers' comments; any Doxygen warning fails it.
docs:
	@sh tools/ensure-deps.sh docs
	@rm -rf $(BUILD)/docs && mkdir -p $(BUILD)/docs/include
	@ln -s $(CURDIR)/framework $(BUILD)/docs/include/quillview
	QV_DOCS_DIR=$(BUILD)/docs QV_SOURCE_DIR=$(CURDIR) doxygen Doxyfile
	@if [ -s $(BUILD)/docs/warnings.log ]; then cat $(BUILD)/docs/warnings.log >&2; \
	  echo "make docs: Doxygen warned (above)" >&2; exit 1; fi
	@echo "API reference: $(BUILD)/docs/html/index.html"

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

# clang-tidy over the sources with the build's flags; any finding fails it (.clang-tidy).
tidy: configure
	@git ls-files 'framework/*.cpp' 'demo/*.cpp' 'rezgen/*.cpp' 'formgen/*.cpp' 'tools/*.cpp' \
	  'examples/*.cpp' 'bench/*.cpp' | \
	  xargs -P $(JOBS) -n 8 clang-tidy -p $(BUILD) --quiet || \
	  { echo "make tidy: clang-tidy found the faults above" >&2; exit 1; }

install: all
	cmake --install $(BUILD) --prefix $(or $(PREFIX),/usr/local)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
