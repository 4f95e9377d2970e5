#!/usr/bin/env bash
# Keys typed on a real terminal (tmux) reach the program as the PC key codes,
# with their shift state: function keys, Alt and Ctrl combinations, a lone Esc,
# Ctrl-C as a key, a non-ASCII letter, a mouse click and a wheel notch.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
program="$QV_BUILD/tools/qvkeys/qvkeys"
qv_need "$program"
qv_start 80 40 "$program"
qv_wait_for "qvkeys:"

check() { # tmux key name, expected line
  qv_keys "$1"
  qv_wait_for "$2"
}
check F1 "key  3B00 F1  shift 00"
check M-x "key  2D00 Alt-X  shift 08"
check C-Left "key  7300 Ctrl-Left  shift 04"
check BTab "key  0F00 Shift-Tab  shift 02"
check M-Space "key  0200 Alt-Space  shift 08"
check F12 "key  8600 F12  shift 00"
check S-F1 "key  5400 Shift-F1  shift 02"
check C-c "key  2E03 Ctrl-C  shift 04"
check Escape "key  011B Esc  shift 00"
qv_text "é"
qv_wait_for "key  0082 'é'  shift 00"
qv_text $'\e[<0;11;6M'
qv_wait_for "mouse press at 10,5 buttons 01"
qv_text $'\e[<0;11;6m'
qv_wait_for "mouse release at 10,5 buttons 00"
qv_text $'\e[<69;11;6M' # Shift and the wheel down: sideways
qv_wait_for "mouse wheel right at 10,5 buttons 00  shift 02"
# Ctrl-C did not end it; the second Esc in a row does.
qv_keys Escape
qv_keys Escape
status=$(qv_wait_exit)
[[ "$status" == 0 ]] || qv_fail "exit status $status"
echo "PASS"
