#!/usr/bin/env bash
# UTF-8 text on a real terminal (tmux) takes the columns the flush counts for
# it: Latin letters, CJK, a combining mark, an emoji, a ZWJ sequence, a flag,
# a heart with a variation selector, and all of them in one row. The tool draws
# an X in column 20 of each row, then a Y over each X by a cursor move from the
# row's start: wherever the terminal counted a row's text differently, the Y
# lands beside its X and the X stays visible.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
program="$QV_BUILD/tools/qvtext/qvtext"
qv_need "$program"

rows=(
  "abc"
  $'caf\u00e9 na\u00efve'
  $'\u4e2d\u6587'
  $'e\u0301x'
  $'\U0001F600'
  $'\U0001F468\u200d\U0001F469\u200d\U0001F467'
  $'\U0001F1EB\U0001F1F7'
  $'\u2764\ufe0f'
  $'a\u4e2d\u00e9e\u0301\U0001F600\U0001F468\u200d\U0001F469\U0001F1EB\U0001F1F7b'
)
# Columns each row's text takes.
widths=(3 10 4 2 2 2 2 1 12)

args=""
for r in "${rows[@]}"; do
  args+=" '$r'"
done
qv_start 40 12 "$program$args"
qv_wait_for "X"
qv_keys y
qv_wait_for "Y"

for i in "${!rows[@]}"; do
  pad=$((20 - widths[i]))
  want="${rows[i]}$(printf '%*s' "$pad" '')Y"
  got="$(qv_row "$i" | sed 's/ *$//')"
  [[ "$got" == "$want" ]] || qv_fail "row $i: expected '$want', got '$got'"
done
qv_keys q
status=$(qv_wait_exit)
[[ "$status" == 0 ]] || qv_fail "exit status $status"
echo "PASS"
