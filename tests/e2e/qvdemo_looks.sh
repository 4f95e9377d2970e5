#!/usr/bin/env bash
# qvdemo in a 132x43 pane: menu bar, clock, status line and free-memory count on
# the edges of the large screen, a tool window and its help, a resize to 100x30;
# then the looks of the three screen modes at 80x25: colours on an ordinary
# terminal, no colours and no shadows under TERM=vt100 (monochrome), no colours
# but shadows and the reversed bar with NO_COLOR (black and white); and the exit
# codes of a start-up without resources (1), with a damaged resource block (255)
# and of a resource file cut short while the program runs (255).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

program="$QV_BUILD/demo/qvdemo"
qv_need "$program"
work="$(mktemp -d)"
trap 'qv_cleanup; rm -rf "$work"' EXIT

# Polls COMMAND... until it succeeds, for at most QV_WAIT_SECONDS; false if it never does.
poll_until() {
  local i limit=$((QV_WAIT_SECONDS * 20))
  for ((i = 0; i < limit; i++)); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

run_demo() { # WIDTH HEIGHT ENVIRONMENT
  qv_start "$1" "$2" "cd '$work' && env $3 '$program'; s=\$?; echo; echo \"status=\$s\""
  qv_wait_for "F1 Help"
}
# Called once the last key's effect is on the pane, so Alt-X never joins an earlier Esc.
quit_demo() {
  qv_keys M-x
  qv_wait_for "status="
  qv_capture | grep -qx "status=0" || qv_fail "qvdemo's exit status"
  [[ "$(qv_alternate_on)" == 0 ]] || qv_fail "still on the alternate screen"
  qv_stop
}
# The row's escape sequences that set a colour (not the defaults 39 and 49).
colour_codes() { qv_capture -e | sed -n "$(($1 + 1))p" | grep -oE $'\e\\[[0-9;]*m' | grep -E '(^|\[|;)(3[0-8]|4[0-8]|9[0-7]|10[0-7])(;|m)'; }
open_puzzle() {
  qv_keys M-Space
  qv_wait_for "About"
  qv_keys p
  qv_wait_for "Move"
}

run_demo 132 43 ""
qv_row 0 | grep -Eq '^  ≡  File  Windows  Options {90,}[0-9]{2}:[0-9]{2}:[0-9]{2}$' ||
  qv_fail "the bar and its clock do not span 132 columns"
qv_row 42 | grep -Eq '^ F1 Help  F3 Open  Alt-F3 Close  F5 Zoom {60,}[0-9]+ ?$' ||
  qv_fail "the status line is not on the last row of 43"
qv_row 41 | grep -q '░' || qv_fail "the desktop does not reach row 41"
qv_keys M-Space
qv_wait_for "About"
qv_keys t
qv_wait_for "ASCII Chart"
qv_keys F1
qv_wait_for "Help"
qv_capture | grep -qi "ascii" || qv_fail "help for the chart"
qv_keys Escape
qv_wait_gone "═ Help ═"
colour_codes 0 | grep -q . || qv_fail "no colours on a colour terminal"
# The demo follows the terminal to another size.
qv_tmux resize-window -t "$QV_SESSION" -x 100 -y 30
row_starts() { qv_row "$1" | grep -q "^$2"; }
poll_until row_starts 29 ' F1 Help' || true
qv_row 29 | grep -Eq '^ F1 Help  F3 Open  Alt-F3 Close  F5 Zoom {30,}[0-9]+ ?$' ||
  qv_fail "the status line did not follow the terminal to 30 rows"
qv_row 0 | grep -Eq '^  ≡  File  Windows  Options {60,}[0-9]{2}:[0-9]{2}:[0-9]{2}$' ||
  qv_fail "the bar and its clock did not follow the terminal to 100 columns"
quit_demo

run_demo 80 25 "TERM=vt100"
open_puzzle
colour_codes 0 && qv_fail "colours on a monochrome terminal"
colour_codes 3 && qv_fail "colours in the monochrome puzzle"
qv_capture -e | sed -n 1p | grep -q $'\e\\[7m' && qv_fail "the monochrome bar is reversed"
# No shadow: the desktop row under the puzzle is one run of pattern.
qv_capture -e | sed -n 9p | grep -q $'\e' && qv_fail "a shadow under the monochrome puzzle"
quit_demo

run_demo 80 25 "NO_COLOR=1"
open_puzzle
colour_codes 0 && qv_fail "colours with NO_COLOR"
colour_codes 3 && qv_fail "colours in the black-and-white puzzle"
qv_capture -e | sed -n 1p | grep -q $'\e\\[7m' || qv_fail "the black-and-white bar is not reversed"
qv_capture -e | sed -n 9p | grep -q $'\e' || qv_fail "no shadow under the black-and-white puzzle"
quit_demo

# Start-up failures: no resources at all (1, with its message); a damaged
# resource block (255). The terminal is given back either way.
cp "$QV_BUILD/demo/qvdemo-bare" "$work/bare"
size=$(stat -c %s "$program")
head -c $((size - 20)) "$program" >"$work/cut"
chmod +x "$work/cut"
for case in "bare:1:No resources in" "cut:255:Runtime error 255"; do
  IFS=: read -r name code text <<<"$case"
  qv_start 80 25 "cd '$work' && ./$name; s=\$?; echo; echo \"status=\$s\"; stty -a | tr ' ' '\n' | grep -x -- '-\?icanon'"
  qv_wait_for "status="
  qv_capture | grep -qx "status=$code" || qv_fail "$name: exit status, not $code"
  # With the history: the pane may have scrolled the first line out of view.
  qv_capture -S - | grep -qF "$text" || qv_fail "$name: no '$text'"
  [[ "$(qv_alternate_on)" == 0 ]] || qv_fail "$name: still on the alternate screen"
  qv_capture | grep -qx -- "icanon" || qv_fail "$name: terminal not back in canonical mode"
  qv_stop
done
# A resource read that fails while the program runs (the resource file beside a
# program without its own block is cut short under it): 255, the terminal given back.
cp "$QV_BUILD/rezgen/QVRDEMO.REZ" "$work/QVRDEMO.REZ"
qv_start 80 25 "cd '$work' && ./bare; s=\$?; echo; echo \"status=\$s\"; stty -a | tr ' ' '\n' | grep -x -- '-\?icanon'"
qv_wait_for "F1 Help"
truncate -s 64 "$work/QVRDEMO.REZ"
qv_keys M-Space
qv_wait_for "About"
qv_keys a
qv_wait_for "status="
qv_capture | grep -qx "status=255" || qv_fail "a failed resource read while running: exit status"
qv_capture -S - | grep -qF "Runtime error 255" || qv_fail "no 'Runtime error 255'"
[[ "$(qv_alternate_on)" == 0 ]] || qv_fail "still on the alternate screen after the resource failure"
qv_capture | grep -qx -- "icanon" || qv_fail "terminal not back in canonical mode after the resource failure"
qv_stop
echo "PASS"
