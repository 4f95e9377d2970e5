#!/usr/bin/env bash
# examples/dialog_record: F2 opens the Order dialog with the record's values in
# it; a typed name, a checked box, a chosen size and a drink picked in the list
# come back in the record after OK and show in the message box.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

program="$QV_BUILD/examples/dialog_record"
qv_need "$program"
qv_start 80 25 "'$program'"
qv_wait_for "F2 Order"
qv_keys F2
qv_wait_for "Guest"
qv_capture | grep -qF "Coffee" || qv_fail "the list box does not show the record's list"

# The name line has the focus with its text selected: typing replaces it.
qv_text "Ann"
qv_keys Tab   # the check boxes: check Olives
qv_keys Down
qv_keys Space
qv_keys Tab   # the radio buttons: Medium to Large
qv_keys Down
qv_keys Tab   # the list: from Coffee down to Tea
qv_keys Down Down
qv_keys Enter # the default button, OK
qv_wait_for "Order for Ann"
# The box wraps the text: "Tea." stands on the next line.
qv_capture | grep -qF "Order for Ann: large, olives, with" || qv_fail "the record read back after OK"
qv_capture | grep -qF "Tea." || qv_fail "the list box's part of the record"
qv_keys Enter
qv_wait_gone "Order for Ann"

qv_keys M-x
[[ "$(qv_wait_exit)" == 0 ]] || qv_fail "dialog_record's exit status"
echo "PASS"
