#!/usr/bin/env bash
# qvhello, the smallest application, in an 80x25 pane: the File menu opens with a mouse click on the bar
# (SGR mouse report bytes), Esc closes it, Alt-X quits with status 0, and the
# terminal is back on its normal screen in canonical mode afterwards.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

program="$QV_BUILD/tools/qvhello/qvhello"
qv_need "$program"
# The first line printed after the program can be lost to the screen switch: start with an empty one.
qv_start 80 25 "'$program'; s=\$?; echo; echo \"status=\$s\"; stty -a | tr ' ' '\n' | grep -x -- '-\?icanon'"
qv_wait_for "Alt-X Exit"
qv_row 0 | grep -q '^  File' || qv_fail "menu bar not on the top row"

# Press and release the left button on "File" (column 3, row 1, 1-based).
qv_text $'\e[<0;3;1M'
qv_text $'\e[<0;3;1m'
qv_wait_for "Exit  Alt-X"
qv_row 1 | grep -q '┌' || qv_fail "box frame not below the bar"

qv_keys Escape
qv_wait_gone "Exit  Alt-X"

sleep 0.2 # let the lone Esc be taken as such before the next key
qv_keys M-x
qv_wait_for "status="
qv_wait_exit >/dev/null
qv_capture | grep -qx "status=0" || qv_fail "qvhello's exit status"
[[ "$(qv_alternate_on)" == 0 ]] || qv_fail "still on the alternate screen"
qv_capture | grep -qx -- "icanon" || qv_fail "terminal not back in canonical mode"
qv_capture | grep -qF "Alt-X Exit" && qv_fail "the program's screen is still shown"
echo "PASS"
