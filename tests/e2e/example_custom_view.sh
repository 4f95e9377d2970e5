#!/usr/bin/env bash
# examples/custom_view: a click moves the view's marker to the cell under the
# pointer, a drag follows the pointer, wheel notches change the level both ways.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

program="$QV_BUILD/examples/custom_view"
qv_need "$program"
qv_start 80 25 "'$program'"
qv_wait_for "marker 2,2  level 0  clicks 0"

# The window's inside starts at screen cell (6, 4), 0-based (the desktop keeps the top row for a menu bar); SGR reports count from 1.
qv_text $'\e[<0;21;9M'
qv_text $'\e[<0;21;9m'
qv_wait_for "marker 14,4  level 0  clicks 1"
row=$(qv_row 8)
[[ "${row:20:1}" == '*' ]] || qv_fail "the marker is not drawn under the pointer"

# Press, drag three cells right and one down, release.
qv_text $'\e[<0;10;6M'
qv_text $'\e[<32;13;7M'
qv_text $'\e[<0;13;7m'
qv_wait_for "marker 6,2  level 0  clicks 2"

# Wheel up three notches, down once (buttons 64 and 65).
for _ in 1 2 3; do qv_text $'\e[<64;30;10M'; done
qv_text $'\e[<65;30;10M'
qv_wait_for "level 2"

qv_keys M-x
[[ "$(qv_wait_exit)" == 0 ]] || qv_fail "custom_view's exit status"
echo "PASS"
