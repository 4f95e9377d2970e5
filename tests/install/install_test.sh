#!/usr/bin/env bash
# Installs the library into a scratch prefix and builds small programs against
# it through the CMake package and through pkg-config: the consumer (run), and
# README's first program and the first example (linked; they need a terminal to
# run, which tests/e2e gives the example).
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

# README's "Your first program": its main.cpp and CMakeLists.txt blocks, built with
# the commands it gives; then examples/first_program.cpp the same way.
block() { # LANGUAGE: the first fenced block of that language in the section
  awk -v lang="$1" '/^## Your first program/ { on = 1; next } on && /^## / { exit }
    on && !copy && $0 == "```" lang { copy = 1; next } copy && /^```/ { exit } copy { print }' \
    "$source/README.md"
}
for program in readme example; do
  dir="$work/$program"
  mkdir -p "$dir"
  block cmake >"$dir/CMakeLists.txt"
  if [[ $program == readme ]]; then
    block cpp >"$dir/main.cpp"
  else
    cp "$source/examples/first_program.cpp" "$dir/main.cpp"
  fi
  grep -q "find_package(Quillview" "$dir/CMakeLists.txt" && grep -q "runApplication" "$dir/main.cpp" ||
    { echo "README's first program has no code block" >&2; exit 1; }
  (cd "$dir" && cmake -B build -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null && cmake --build build >/dev/null)
  test -x "$dir/build/hello"
  # shellcheck disable=SC2046
  (cd "$dir" && c++ main.cpp -o hello $(pkg-config --cflags --libs quillview))
  test -x "$dir/hello"
done
echo "PASS"
