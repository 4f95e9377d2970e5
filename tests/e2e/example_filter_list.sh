#!/usr/bin/env bash
# examples/filter_list: typing into the filter narrows the list to the items
# containing the text in any case, Backspace widens it again; Alt-X quits.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

program="$QV_BUILD/examples/filter_list"
qv_need "$program"
qv_start 80 25 "'$program'"
qv_wait_for "Apricot"

qv_text "AN"
qv_wait_gone "Apricot"
for item in Banana Mango Orange; do
  qv_capture | grep -qF "$item" || qv_fail "'$item' contains 'an' but is not listed"
done
qv_capture | grep -qF "Cherry" && qv_fail "'Cherry' is still listed"
qv_text "g"
qv_wait_gone "Banana"
qv_capture | grep -qF "Mango" || qv_fail "'Mango' contains 'ang' but is not listed"
qv_keys BSpace BSpace
qv_wait_for "Apricot"

qv_keys M-x
[[ "$(qv_wait_exit)" == 0 ]] || qv_fail "filter_list's exit status"
echo "PASS"
