#!/usr/bin/env bash
# Builds every probe (a source including one header of a higher layer, compiled
# with a lower layer's include path) and passes only when each fails for the
# reason that matters: the higher header is not found. Quoted includes in the
# framework are refused too: they are looked up beside the file first and could
# reach past the include path. ARCHITECTURE.md's layer table must list the
# build's layers in the build's order.
set -euo pipefail
build=$1 source=$2 layers=$3
shift 3
documented=$(awk -F'|' '/^## Layers/ { on = 1 } on && /^## / && !/Layers/ { exit }
  on && $2 ~ /`/ { gsub(/[` ]/, "", $2); printf "%s;", $2 }' "$source/ARCHITECTURE.md")
if [[ "$documented" != "$layers;" ]]; then
  echo "ARCHITECTURE.md lists the layers as ${documented%;}; the build has $layers" >&2
  exit 1
fi
if grep -rn --include='*.h' --include='*.cpp' '^#include "' "$source/framework"; then
  echo "quoted includes in the framework (above); its sources include <quillview/...>" >&2
  exit 1
fi
targets=()
for probe in "$@"; do
  targets+=("qv_probe_${probe%%:*}")
done
if out=$(cmake --build "$build" --target "${targets[@]}" -- -k 0 2>&1); then
  echo "every probe compiled: the layers reach the headers above them" >&2
  exit 1
fi
for probe in "$@"; do
  name=${probe%%:*} header=${probe#*:}
  if ! grep -E "$name\.cpp:1:[0-9]+: fatal error: '?$header'?(: No such file| file not found)" \
    <<<"$out" >/dev/null; then
    echo "${name//_/ }: ${header} was not refused as out of reach:" >&2
    echo "$out" >&2
    exit 1
  fi
done
echo "PASS: ${#targets[@]} includes of a higher layer refused"
