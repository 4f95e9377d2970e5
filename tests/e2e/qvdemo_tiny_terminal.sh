#!/usr/bin/env bash
# qvdemo with a file viewer and the clock survives a terminal made tiny: after
# `tmux resize-window` to 2 rows, to 5 columns and to 10x3, and back to 80x25
# each time, the pane shows exactly the text it showed before (the clock's and
# the heap's figures may have moved on, but are whole), with no window lost below
# the screen and no cell left from the small layout. The same holds with the
# first menu box pulled down. (The colours are compared cell by cell in the
# headless round-trip test; the terminal may send blank cells' colours either way.)
set -euo pipefail
source "$(dirname "$0")/lib.sh"

program="$QV_BUILD/demo/qvdemo"
qv_need "$program"
work="$(mktemp -d)"
trap 'qv_cleanup; rm -rf "$work"' EXIT
for i in $(seq 1 40); do echo "sample line $i"; done >"$work/sample.txt"

# The pane's text; the clock's time and the heap's figure are masked.
picture() {
  qv_capture | sed -E 's/[0-9]{2}:[0-9]{2}:[0-9]{2}/hh:mm:ss/; $s/[0-9]{9}/figure/'
}

# Polls until the pane shows the picture in the file $1; fails with the difference.
wait_picture() {
  local i limit=$((QV_WAIT_SECONDS * 20))
  for ((i = 0; i < limit; i++)); do
    picture | cmp -s - "$1" && return 0
    sleep 0.05
  done
  picture | diff "$1" - | head -20 >&2 || true
  qv_fail "$2"
}

# Polls until the pane has the size WIDTH x HEIGHT and row ROW matches REGEX.
wait_small() {
  local i limit=$((QV_WAIT_SECONDS * 20))
  for ((i = 0; i < limit; i++)); do
    if [[ "$(qv_capture | wc -l)" -eq "$2" ]] && qv_row "$3" | grep -qE -- "$4"; then
      return 0
    fi
    sleep 0.05
  done
  qv_fail "the ${1}x$2 pane never showed '$4' on row $3"
}

round_trips() { # LABEL
  local size
  # Each small size with a row that shows the program drew it: the status line
  # on the second row, or a gadget moved to the left edge.
  for size in "80 2 1 ^ F1 Help" "5 25 0 ^[0-9] ≡" "10 3 0 ^ [0-9]{2}:[0-9]{2}:[0-9]{2}"; do
    read -r w h row regex <<<"$size"
    qv_tmux resize-window -t "$QV_SESSION" -x "$w" -y "$h"
    wait_small "$w" "$h" "$row" "$regex"
    qv_tmux resize-window -t "$QV_SESSION" -x 80 -y 25
    wait_picture "$work/before" "$1: the picture after ${w}x$h and back differs"
  done
}

qv_start 80 25 "cd '$work' && '$program' sample.txt"
qv_wait_for "sample line 21"
qv_row 0 | grep -Eq ' [0-9]{2}:[0-9]{2}:[0-9]{2} *$' || qv_fail "no whole clock at the start"
qv_row 24 | grep -Eq ' [0-9]{9} *$' || qv_fail "no whole heap figure at the start"
picture >"$work/before"
round_trips "viewer"
qv_row 0 | grep -Eq ' [0-9]{2}:[0-9]{2}:[0-9]{2} *$' || qv_fail "the clock is cut"

qv_keys F10 Down
qv_wait_for "About"
picture >"$work/before"
round_trips "menu box"
qv_keys Escape Escape
qv_wait_gone "About"
qv_keys M-x
[[ "$(qv_wait_exit)" == 0 ]] || qv_fail "qvdemo did not end with 0"
echo "PASS"
