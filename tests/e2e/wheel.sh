#!/usr/bin/env bash
# The mouse wheel on a real terminal (tmux, SGR wheel reports sent as the
# terminal sends them): in qvdemo a notch over a file viewer scrolls it three
# lines and back; over the file dialog's list it moves the list by one column,
# and nothing else on the screen changes (the viewer behind, the name line, the
# file details); a notch over the menu bar does nothing.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

program="$QV_BUILD/demo/qvdemo"
qv_need "$program"
work="$(mktemp -d)"
trap 'qv_cleanup; rm -rf "$work"' EXIT
for i in $(seq 1 60); do echo "sample line $i"; done >"$work/sample.txt"
for i in $(seq -w 1 40); do : >"$work/file$i.txt"; done

# A notch at the 0-based cell (x, y): 64 up, 65 down.
notch() { qv_text $'\e[<'"$1;$(($2 + 1));$(($3 + 1))M"; }
# The pane without its top and bottom rows (the clock and the memory count tick).
middle() { qv_capture | sed -n '2,24p'; }
# Each line of standard input without the columns the file list takes (17 to 47).
outside_list() {
  local line
  while IFS= read -r line; do echo "${line:0:17}${line:48}"; done
}

qv_start 80 25 "cd '$work' && '$program' sample.txt"
qv_wait_for "sample line 21"
[[ "$(qv_row 2)" == "║sample line 1 "* ]] || qv_fail "the viewer does not start at its first line"

notch 65 10 5
qv_wait_for "sample line 24"
[[ "$(qv_row 2)" == "║sample line 4 "* ]] || qv_fail "one notch down did not scroll three lines"
notch 64 10 5
qv_wait_gone "sample line 24"
[[ "$(qv_row 2)" == "║sample line 1 "* ]] || qv_fail "one notch up did not scroll back"

before="$(middle)"
notch 65 9 0 # over the menu bar
notch 64 40 0
sleep 0.3
[[ "$(middle)" == "$before" ]] || qv_fail "a notch over the menu bar changed the screen"

qv_keys F3
qv_wait_for "Open a File"
qv_wait_for "file16.txt"
before="$(middle)"
notch 65 22 12 # over the list
qv_wait_for "file24.txt"
after="$(middle)"
# Only the list's rows changed, and in them only the list's columns.
changed=$(diff <(echo "$before") <(echo "$after") | grep -c '^>' || true)
[[ "$changed" == 8 ]] || qv_fail "expected the 8 list rows to change, $changed did"
diff <(echo "$before" | outside_list) <(echo "$after" | outside_list) >/dev/null ||
  qv_fail "something beside the list changed"
echo "$after" | grep -q "file01.txt   0 " || qv_fail "the details of the focused file changed"
echo "$after" | grep -q "║sample line 8 ║   file09.txt    │ file17.txt" || qv_fail "the list did not move one column"
qv_keys Escape
qv_wait_gone "Open a File"
[[ "$(qv_row 2)" == "║sample line 1 "* ]] || qv_fail "the viewer behind moved"
qv_keys M-x
qv_wait_exit >/dev/null
