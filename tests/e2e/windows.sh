#!/usr/bin/env bash
# Two windows on a real terminal (tmux): a click on the window behind brings it
# to the front, dragging a title bar with the mouse moves that window, holding
# the button on a scroll bar arrow keeps stepping, and the keyboard resize mode
# (Ctrl-F5) moves with the arrows, resizes with Shift-arrows, ends with Enter
# and puts the window back with Esc.
# Mouse input is typed as SGR reports (ESC [ < b ; x ; y M/m, 1-based cells).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

program="$QV_BUILD/tools/qvwindows/qvwindows"
qv_need "$program"

# The character at 0-based column $1 of 0-based row $2.
cell() {
  local line
  line=$(qv_row "$2")
  printf '%s' "${line:$1:1}"
}
# Polls until the cell at ($1, $2) is $3.
wait_cell() {
  local i limit=$((QV_WAIT_SECONDS * 20))
  for ((i = 0; i < limit; i++)); do
    [[ "$(cell "$1" "$2")" == "$3" ]] && return 0
    sleep 0.05
  done
  qv_fail "expected '$3' at column $1, row $2"
}
# Mouse reports at 0-based cells: press, motion with the button held, release.
press() { qv_text $'\e'"[<0;$(($1 + 1));$(($2 + 1))M"; }
drag() { qv_text $'\e'"[<32;$(($1 + 1));$(($2 + 1))M"; }
release() { qv_text $'\e'"[<0;$(($1 + 1));$(($2 + 1))m"; }

qv_start 80 25 "'$program'; echo qvwindows-exit=\$?"

# "First" spans columns 2-31, rows 2-11; "Second", in front, columns 20-49, rows 6-15.
wait_cell 20 6 "╔"
wait_cell 2 2 "┌"
wait_cell 25 8 "b"

# A click inside the window behind brings it to the front.
press 5 5
release 5 5
wait_cell 2 2 "╔"
wait_cell 25 8 "a"
wait_cell 49 6 "┐"

# The first click on Second only selects it; then its title is dragged by (10, 4).
press 45 6
release 45 6
wait_cell 49 6 "╗"
wait_cell 25 8 "b"
press 40 6
drag 44 8
drag 50 10
release 50 10
wait_cell 30 10 "╔"
wait_cell 20 6 "a"
[[ "$(qv_row 10)" == *" Second "* ]] || qv_fail "the moved title is not on row 10"
[[ "$(qv_row 6)" != *"Second"* ]] || qv_fail "the title is still on row 6"

# Second now spans columns 30-59, rows 10-19; its bar (0 to 10, at 0) runs down
# column 59 from row 11 to 18, the indicator on row 12. One step would put it on
# row 13: reaching row 17 while the button stays down takes the repeat events.
wait_cell 59 12 "■"
wait_cell 59 18 "▼"
press 59 18
wait_cell 59 17 "■"
release 59 18

# Keyboard resize mode: two steps right and one down, then Enter.
qv_text $'\e[15;5~'
wait_cell 30 10 "┌"
qv_keys Right Right Down Enter
wait_cell 32 11 "╔"
# Shift-arrows resize: two columns wider, one row taller (corner at 63, 21).
qv_text $'\e[15;5~'
wait_cell 32 11 "┌"
qv_text $'\e[1;2C'
qv_text $'\e[1;2C'
qv_text $'\e[1;2B'
qv_keys Enter
wait_cell 63 21 "┘"
wait_cell 32 11 "╔"
[[ "$(cell 32 21)" == "╚" ]] || qv_fail "the resized window's bottom row is not row 21"
# Esc puts back the bounds the mode started from.
qv_text $'\e[15;5~'
qv_keys Left
wait_cell 31 11 "┌"
qv_keys Escape
wait_cell 32 11 "╔"
wait_cell 63 21 "┘"

# Alt-X ends the program with status 0 (the shell line after it reports it).
qv_keys M-x
# The pane's end-of-program message may scroll the shell's line into the history.
for ((i = 0; i < QV_WAIT_SECONDS * 20; i++)); do
  qv_capture -S -100 | grep -qF "qvwindows-exit=" && break
  sleep 0.05
done
qv_capture -S -100 | grep -qF "qvwindows-exit=0" || qv_fail "qvwindows did not end with status 0"
echo "PASS"
