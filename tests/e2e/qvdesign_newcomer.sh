#!/usr/bin/env bash
# A newcomer's whole path on a real terminal (tmux): in an empty folder the
# designer makes DESIGN.REZ with a dialog keyed MyDialog, its menus chosen and
# its controls (an input line with its label, check boxes, a button) placed by
# mouse; after saving, examples/designed_dialog loads the dialog by that key,
# shows the controls where they were placed, and after text is typed, a box
# checked and the button clicked prints the record holding them.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

designer="$QV_BUILD/tools/qvdesign/qvdesign"
program="$QV_BUILD/examples/designed_dialog"
qv_need "$designer"
qv_need "$program"

work=$(mktemp -d)
trap 'qv_cleanup; rm -rf "$work"' EXIT

# SGR mouse reports (1-based cells): a click, and a drag from one cell to another.
click() { qv_text $'\e[<0;'"$1;$2M"; qv_text $'\e[<0;'"$1;$2m"; }
drag() {
  qv_text $'\e[<0;'"$1;$2M"
  qv_text $'\e[<32;'"$3;$4M"
  qv_text $'\e[<0;'"$3;$4m"
}
# The 1-based column where TEXT starts in 0-based ROW (the pane is UTF-8, so bash
# counts the frame's characters as one column each); empty when absent.
column_of() {
  local line prefix
  line=$(qv_row "$1")
  [[ "$line" == *"$2"* ]] || return 0
  prefix=${line%%"$2"*}
  echo $((${#prefix} + 1))
}
# The 0-based row of the first line holding TEXT.
row_of() { qv_capture | grep -nF -- "$1" | head -1 | cut -d: -f1 | awk '{ print $1 - 1 }'; }
# Clicks the menu title TEXT in the bar, then the item ITEM in its drop-down.
choose() {
  local x
  x=$(column_of 0 "$1")
  [[ -n "$x" ]] || qv_fail "no menu '$1' in the bar"
  click "$x" 1
  qv_wait_for "$2"
  local y
  y=$(row_of "$2")
  x=$(column_of "$y" "$2")
  click "$x" $((y + 1))
}

# The exit status the pane's command writes to $work/status: lib.sh's status may
# be the shell's own when the pane is seen dead before its status file is written.
exit_status() {
  local i
  for ((i = 0; i < QV_WAIT_SECONDS * 20; i++)); do
    [[ -s "$work/status" ]] && break
    sleep 0.05
  done
  cat "$work/status" 2>/dev/null
  rm -f "$work/status"
}

qv_start 80 25 "cd '$work' && '$designer' DESIGN.REZ; echo status \$? > status"
qv_wait_for "Resources"
choose "Resource" "New dialog"
qv_wait_for "New resource"
# The key field holds a free key, selected: typing replaces it.
qv_text "MyDialog"
qv_keys Enter
qv_wait_gone "New resource"
qv_wait_for "MyDialog"

# The new dialog stands at the desktop's top left: dialog cell (x,y) is the
# pane's 1-based cell (x+1, y+2). Each control is added at dialog cell (2,2).
choose "Add" "Input line"
qv_wait_for "InputLine (2,2)-(22,3)"
drag 4 4 14 4
qv_wait_for "InputLine (12,2)-(32,3)"
choose "Add" "Label" # tied to the selected input line; it lands left of it
qv_wait_for "Label (2,2)-(12,3)"
choose "Add" "Check boxes"
qv_wait_for "CheckBoxes (2,2)-(18,5)"
drag 4 4 4 6
qv_wait_for "CheckBoxes (2,4)-(18,7)"
choose "Add" "Button"
qv_wait_for "Button (2,2)-(12,4)"
drag 4 4 16 10
qv_wait_for "Button (14,8)-(24,10)"
qv_keys F2
qv_wait_gone "[modified]"
qv_keys M-x
[[ "$(exit_status)" == "status 0" ]] || qv_fail "the designer did not end with status 0"
[[ -s "$work/DESIGN.REZ" ]] || qv_fail "no DESIGN.REZ was written"
qv_stop

qv_start 80 25 "cd '$work' && '$program'; echo status \$? > status"
qv_wait_for "Label"
qv_wait_for "╚═" # drawn to its last row
# The dialog is centred; its controls keep their places inside it.
top=$(row_of "═ Dialog ═")
[[ -n "$top" ]] || qv_fail "the dialog's title row"
left=$(($(column_of "$top" "╔") - 1))
at() { # ROW COLUMN TEXT: TEXT stands at that dialog cell
  [[ "$(column_of $((top + $1)) "$3")" == $((left + $2 + 1)) ]] ||
    qv_fail "'$3' is not at dialog cell ($2,$1)"
}
at 2 3 "Label"
at 4 3 "[ ] One"
at 8 16 "Button"
# The input line has the focus: typing goes into it, one cell in from its left.
qv_text "Ann"
qv_wait_for "Ann"
at 2 13 "Ann"
click $((left + 1 + 7)) $((top + 1 + 4)) # the check box "One"
qv_wait_for "[X] One"
click $((left + 1 + 17)) $((top + 1 + 8)) # the button
[[ "$(exit_status)" == "status 0" ]] || qv_fail "designed_dialog's exit status"
# Printed on the normal screen; tmux's line for the ended pane may scroll the
# first one into the history, so the history is read too.
printed=$(qv_capture -S -)
grep -qF "ended with OK" <<<"$printed" || qv_fail "the command the dialog ended with"
# 41 bytes for the input line (length, then the text), 2 for the check boxes.
grep -qF "record, 43 bytes:" <<<"$printed" || qv_fail "the record's size"
grep -qF "0000  03 41 6e 6e 00" <<<"$printed" || qv_fail "the record does not start with the typed text"
grep -qF ".Ann" <<<"$printed" || qv_fail "the record's text column"
grep -qE "^0020  (00 ){9}01 00 " <<<"$printed" || qv_fail "the check box's bit in the record"
qv_stop

# A key the file does not hold: a message and exit 1.
qv_start 80 25 "cd '$work' && '$program' DESIGN.REZ Missing; echo status \$? > status"
[[ "$(exit_status)" == "status 1" ]] || qv_fail "a missing key's exit status"
qv_capture -S - | grep -qF 'holds no resource "Missing"' || qv_fail "the missing key's message"
echo "qvdesign_newcomer: 1 passed, 0 failed"
