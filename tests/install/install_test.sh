#!/usr/bin/env bash
# Installs the library into a scratch prefix and builds a small program against
# it twice: through the CMake package and through pkg-config.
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
