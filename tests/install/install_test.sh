#!/usr/bin/env bash
# Installs the library into a scratch prefix and builds small programs against
# it through the CMake package and through pkg-config: the consumer (run), and
# the first example as README's "Your first program" builds it (linked; it
# needs a terminal to run, which tests/e2e gives it).
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
test -f "$work/prefix/include/quillview/devices/Geometry.h"
cmake -S "$source/tests/install/consumer" -B "$work/consumer" -G Ninja \
  -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/consumer" >/dev/null
"$work/consumer/consumer"
export PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig:$work/prefix/lib64/pkgconfig"
# shellcheck disable=SC2046
c++ "$source/tests/install/consumer/main.cpp" -o "$work/pc-consumer" $(pkg-config --cflags --libs quillview)
"$work/pc-consumer"

# The first program, in a folder of its own as a newcomer lays it out.
mkdir -p "$work/hello"
cp "$source/examples/first_program.cpp" "$work/hello/main.cpp"
cp "$source/tests/install/first_program/CMakeLists.txt" "$work/hello/CMakeLists.txt"
(cd "$work/hello" && cmake -B build -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null &&
  cmake --build build >/dev/null)
test -x "$work/hello/build/hello"
# shellcheck disable=SC2046
(cd "$work/hello" && c++ main.cpp -o hello $(pkg-config --cflags --libs quillview))
test -x "$work/hello/hello"
echo "PASS"
