#!/usr/bin/env bash
# qvdemo in an 80x25 pane, as a user would work it: started in an empty folder
# (menu bar, status line and clock shown), each tool opened from the menus by
# keys and one by mouse, F1 help, F3 to open a prepared text file and scroll it,
# Tile, Zoom, Alt-F3, Options/Save desktop, Alt-X (status 0, terminal given
# back); started again, Options/Retrieve desktop brings the same windows; the
# command shell runs `echo` and `exit` and the desktop comes back; started with a
# file name and a wildcard, it shows a viewer and the file dialog.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

program="$QV_BUILD/demo/qvdemo"
qv_need "$program"
work="$(mktemp -d)"
trap 'qv_cleanup; rm -rf "$work"' EXIT
for i in $(seq 1 60); do echo "sample line $i"; done >"$work/sample.txt"

start_demo() { # [ARGUMENTS...] (already quoted for the shell)
  qv_start 80 25 "cd '$work' && COMSPEC=/bin/sh '$program' $*; s=\$?; echo; echo \"status=\$s\"; stty -a | tr ' ' '\n' | grep -x -- '-\?icanon'"
  qv_wait_for "F1 Help"
}

# Polls COMMAND... until it succeeds, for at most QV_WAIT_SECONDS; false if it never does.
poll_until() {
  local i limit=$((QV_WAIT_SECONDS * 20))
  for ((i = 0; i < limit; i++)); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

# The 0-based column of TEXT on 0-based row ROW of the pane.
column_of() { qv_row "$1" | awk -v t="$2" '{ i = index($0, t); print i - 1 }'; }

start_demo
qv_row 0 | grep -q '^  ≡  File  Windows  Options ' || qv_fail "menu bar not on the top row"
qv_row 0 | grep -Eq '[0-9]{2}:[0-9]{2}:[0-9]{2} *$' || qv_fail "no clock at the top right"
qv_row 24 | grep -q '^ F1 Help  F3 Open  Alt-F3 Close  F5 Zoom' || qv_fail "status line"
qv_row 24 | grep -Eq '[0-9]+ *$' || qv_fail "no free-memory count at the bottom right"

# The tools by keys: the system menu and its letters.
for tool in "p:Puzzle" "l:Calendar" "t:ASCII Chart" "c:Calculator"; do
  qv_keys M-Space
  qv_wait_for "About"
  qv_keys "${tool%%:*}"
  qv_wait_for " ${tool#*:} "
done
# The calculator is in front and takes digits.
qv_text "12+30="
qv_wait_for " 42   ║" # the display, not the clock or the memory count

# One by mouse: click the system menu's title, then its Puzzle item.
qv_text $'\e[<0;4;1M'
qv_text $'\e[<0;4;1m'
qv_wait_for "Puzzle"
row=$(qv_capture | grep -n "Puzzle" | head -1 | cut -d: -f1)
col=$(column_of $((row - 1)) "Puzzle")
qv_text $'\e[<0;'"$((col + 2))"';'"$row"'M'
qv_text $'\e[<0;'"$((col + 2))"';'"$row"'m'
qv_wait_for "Move"
qv_wait_gone "About"

# Context help for the focused puzzle; Esc closes it.
qv_keys F1
qv_wait_for "The puzzle is a board"
qv_keys Escape
qv_wait_gone "The puzzle is a board"

# F3: the file dialog, a name typed, the viewer scrolled.
qv_keys F3
qv_wait_for "Open a File"
qv_text "sample.txt"
qv_keys Enter
qv_wait_for "sample line 1 "
qv_wait_gone "Open a File"
qv_keys PageDown
qv_wait_for "sample line 30"

# A second viewer on the same file, then Tile: both are shown, one above the other.
qv_keys F3
qv_wait_for "Open a File"
qv_text "sample.txt"
qv_keys Enter
qv_wait_gone "Open a File"
titles() { qv_capture | grep -c "sample.txt"; }
titles_are() { [[ "$(titles)" == "$1" ]]; }
qv_keys M-w
qv_wait_for "Cascade"
qv_keys t
qv_wait_gone "Cascade"
poll_until titles_are 2 || qv_fail "Tile does not show both viewers"
# Zoom the front one over the other with F5, and back.
qv_keys F5
poll_until titles_are 1 || qv_fail "the zoomed viewer does not cover the desktop"
qv_keys F5
poll_until titles_are 2 || qv_fail "the viewer did not come back from its zoom"
qv_keys M-Space
qv_wait_for "About"
qv_keys l
qv_wait_for "Su Mo Tu"
# Alt-F3 closes it again.
qv_keys M-F3
qv_wait_gone "Su Mo Tu"
before="$(qv_capture | sed -n '2,24p')"

# Save the desktop, quit.
qv_keys M-o
qv_wait_for "Save desktop"
qv_keys s
qv_wait_gone "Save desktop"
poll_until test -s "$work/QVDEMO.DSK" || qv_fail "no QVDEMO.DSK written"
qv_keys M-x
qv_wait_for "status="
qv_capture | grep -qx "status=0" || qv_fail "qvdemo's exit status"
[[ "$(qv_alternate_on)" == 0 ]] || qv_fail "still on the alternate screen"
qv_capture | grep -qx -- "icanon" || qv_fail "terminal not back in canonical mode"
qv_stop

# Again: retrieve brings back the same picture.
start_demo
qv_capture | grep -q "Puzzle" && qv_fail "windows before the retrieve"
qv_keys M-o
qv_wait_for "Retrieve desktop"
qv_keys r
qv_wait_for "sample line 21"
after="$(qv_capture | sed -n '2,24p')"
[[ "$before" == "$after" ]] || qv_fail "the retrieved desktop differs:
$before
---
$after"

# The command shell.
qv_keys M-f
qv_wait_for "DOS shell"
qv_keys d
qv_wait_for "Type EXIT to return..."
[[ "$(qv_alternate_on)" == 0 ]] || qv_fail "the shell runs on the alternate screen"
qv_text "echo shell-says-\$((40 + 2))"
qv_keys Enter
qv_wait_for "shell-says-42"
qv_text "exit"
qv_keys Enter
qv_wait_for "F1 Help"
qv_wait_for "sample line 21"
[[ "$(qv_alternate_on)" == 1 ]] || qv_fail "the desktop is not back on the alternate screen"
# Keys work again.
qv_keys M-Space
qv_wait_for "About"
qv_keys Escape
qv_wait_gone "About"
qv_keys M-x
qv_wait_for "status="
qv_capture | grep -qx "status=0" || qv_fail "qvdemo's exit status after the shell"
qv_stop

# Names on the command line: a viewer on a file, then the file dialog for a wildcard.
cp "$work/sample.txt" "$work/second.txt"
start_demo "sample.txt" "'*.txt'"
qv_wait_for "Open a File"
qv_wait_for "second.txt"
qv_keys Escape
qv_wait_gone "Open a File"
qv_wait_for "sample line 1 "
qv_keys M-x
qv_wait_for "status="
qv_capture | grep -qx "status=0" || qv_fail "qvdemo's exit status after the command-line names"
echo "PASS"
