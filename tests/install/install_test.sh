#!/usr/bin/env bash
# Installs the library into a scratch prefix and builds small programs against
# it through the CMake package and through pkg-config: the consumer (run), and
# README's first program and the first example (linked; they need a terminal to
# run, which tests/e2e gives the example). Then the same against the library
# built shared (BUILD_SHARED_LIBS) from the same sources.
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# README's "Your first program": its main.cpp and CMakeLists.txt blocks.
block() { # LANGUAGE: the first fenced block of that language in the section
  awk -v lang="$1" '/^## Your first program/ { on = 1; next } on && /^## / { exit }
    on && !copy && $0 == "```" lang { copy = 1; next } copy && /^```/ { exit } copy { print }' \
    "$source/README.md"
}

# Builds and runs the consumer, and builds README's program and the first
# example, against the package installed in PREFIX, with the commands README gives.
try_prefix() { # PREFIX KIND
  local prefix=$1 kind=$2 dir program libdir
  test -f "$prefix/include/quillview/devices/Geometry.h"
  test -f "$prefix/include/quillview/app/Application.h"
  cmake -S "$source/tests/install/consumer" -B "$work/$kind-consumer" -G Ninja \
    -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build "$work/$kind-consumer" >/dev/null
  "$work/$kind-consumer/consumer"
  libdir=$(dirname "$(find "$prefix" -name quillview.pc)")/..
  export PKG_CONFIG_PATH="$libdir/pkgconfig"
  # shellcheck disable=SC2046
  c++ "$source/tests/install/consumer/main.cpp" -o "$work/$kind-pc-consumer" \
    $(pkg-config --cflags --libs quillview) -Wl,-rpath,"$libdir"
  "$work/$kind-pc-consumer"
  for program in readme example; do
    dir="$work/$kind-$program"
    mkdir -p "$dir"
    block cmake >"$dir/CMakeLists.txt"
    if [[ $program == readme ]]; then
      block cpp >"$dir/main.cpp"
    else
      cp "$source/examples/first_program.cpp" "$dir/main.cpp"
    fi
    grep -q "find_package(Quillview" "$dir/CMakeLists.txt" && grep -q "runApplication" "$dir/main.cpp" ||
      { echo "README's first program has no code block" >&2; exit 1; }
    (cd "$dir" && cmake -B build -DCMAKE_PREFIX_PATH="$prefix" >/dev/null && cmake --build build >/dev/null)
    test -x "$dir/build/hello"
    # shellcheck disable=SC2046
    (cd "$dir" && c++ main.cpp -o hello $(pkg-config --cflags --libs quillview))
    test -x "$dir/hello"
    if [[ $kind == shared ]]; then
      readelf -d "$dir/build/hello" | grep -q 'NEEDED.*libquillview\.so' ||
        { echo "$program is not linked against the shared library" >&2; exit 1; }
    fi
  done
}

cmake --install "$build" --prefix "$work/static" >/dev/null
try_prefix "$work/static" static

# The shared library: only the library is built, without optimisation, to keep
# the check short.
cmake -S "$source" -B "$work/shared-build" -G Ninja -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF \
  -DQV_BENCH=OFF -DCMAKE_BUILD_TYPE= >/dev/null
cmake --build "$work/shared-build" --target quillview >/dev/null
cmake --install "$work/shared-build" --prefix "$work/shared" >/dev/null
test -n "$(find "$work/shared" -name 'libquillview.so.*')"
test -z "$(find "$work/shared" -name 'libquillview.a')"
try_prefix "$work/shared" shared
echo "PASS"
