#!/usr/bin/env bash
# examples/first_program: F10 opens the menu bar (through the status line's
# entry) and Enter its File menu, whose Hello item shows the message box, Alt-X quits with status 0.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

program="$QV_BUILD/examples/first_program"
qv_need "$program"
qv_start 80 25 "'$program'"
qv_wait_for "Alt-X Exit"
qv_row 24 | grep -qF "F10 Menu" || qv_fail "the status line does not show F10"

# F10 highlights File on the bar; Enter opens it.
qv_keys F10
qv_keys Enter
qv_wait_for "Hello..."
qv_keys Enter
qv_wait_for "Hello, world!"
qv_keys Enter
qv_wait_gone "Hello, world!"

qv_keys M-x
[[ "$(qv_wait_exit)" == 0 ]] || qv_fail "first_program's exit status"
echo "PASS"
