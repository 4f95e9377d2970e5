#!/usr/bin/env bash
# The flush on a real terminal (tmux): after many changing frames — windows,
# scattered cells, rows moving up and down (sent as scrolls), blank row ends —
# the pane shows exactly the cells of the last frame, at two sizes.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
program="$QV_BUILD/tools/qvkeys/qvkeys"
qv_need "$program"
work=$(mktemp -d)
trap 'qv_cleanup; rm -rf "$work"' EXIT

strip() { sed -e 's/ *$//' "$@"; }

for run in "80 25 7 300" "132 43 11 300" "80 25 12345 40"; do
  read -r width height seed count <<<"$run"
  expected="$work/expected-$seed"
  qv_start "$width" "$height" "'$program' --frames $seed $count '$expected'"
  for ((i = 0; i < 200; i++)); do
    [[ -s "$expected" ]] && break
    sleep 0.05
  done
  [[ -s "$expected" ]] || qv_fail "the frames were not drawn ($run)"
  # The last flush may still be on its way into the pane: poll until it matches.
  for ((i = 0; i < 100; i++)); do
    qv_capture | strip >"$work/shown"
    strip "$expected" | cmp -s - "$work/shown" && break
    sleep 0.05
  done
  if ! strip "$expected" | cmp -s - "$work/shown"; then
    strip "$expected" | diff - "$work/shown" >&2 || true
    qv_fail "the pane differs from the last frame ($run)"
  fi
  qv_keys q
  status=$(qv_wait_exit)
  [[ "$status" == 0 ]] || qv_fail "exit status $status ($run)"
  qv_stop
done
echo "PASS"
