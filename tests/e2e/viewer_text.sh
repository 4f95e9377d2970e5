#!/usr/bin/env bash
# qvdemo's file viewer in an 80x25 pane: a UTF-8 file with CJK, emoji, a
# combining mark and tabs shows each line in the same columns as `cat` of that
# text in a pane as wide as the viewer's inside (78), where the terminal moves to
# its tab stops (expand counts bytes, not columns); then a file
# of 2,000,000 lines shows its last line after Ctrl-PgDn, line 1,000,000 after
# F9 (go to line), and a find with F7 lands on the line it names.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

program="$QV_BUILD/demo/qvdemo"
qv_need "$program"
work="$(mktemp -d)"
trap 'qv_cleanup; rm -rf "$work"' EXIT

printf '%s\n' \
  'café 中文字 😀 end' \
  $'\tone\ttwo\tthree' \
  $'中\tx\t文\ty' \
  'e'$'\xcc\x81'' combining, ÉTÉ été' \
  $'ab\t\t😀\tz' \
  'plain ASCII to close' >"$work/text.txt"

# The reference: the same text in a pane of 78 columns, tabs moving to every 8th.
qv_start 78 10 "cat '$work/text.txt'; sleep 600"
qv_wait_for "plain ASCII to close"
reference="$(qv_capture | head -6 | sed 's/ *$//')"
qv_stop

qv_start 80 25 "cd '$work' && '$program' text.txt"
qv_wait_for "plain ASCII to close"
# Rows 2..7 are the viewer's first lines between the frame and the scroll bar.
shown="$(qv_capture | sed -n '3,8p' | sed 's/^║//; s/.$//; s/ *$//')"
if [[ "$shown" != "$reference" ]]; then
  diff <(printf '%s\n' "$reference") <(printf '%s\n' "$shown") >&2
  qv_fail "the viewer's rows differ from cat's"
fi
qv_keys M-x
qv_stop

awk 'BEGIN { for (i = 1; i <= 2000000; i++) printf "line %d of many\n", i }' >"$work/many.txt"
qv_start 80 25 "cd '$work' && '$program' many.txt"
qv_wait_for "line 21 of many"
qv_wait_for "F5 Zoom  F7 Find  F8 Next  F9 Line"
qv_keys C-PgDn
qv_wait_for "line 2000000 of many"
qv_row 22 | grep -q "║line 2000000 of many " || qv_fail "the last line is not on the window's last row"
qv_keys C-PgUp
qv_wait_for "line 1 of many"
qv_keys F9
qv_wait_for "Go to line"
qv_text "1000000"
qv_keys Enter
qv_wait_for "line 1000000 of many"
qv_row 2 | grep -q "║line 1000000 of many " || qv_fail "line 1000000 is not on top"
qv_keys F7
qv_wait_for "Text to find"
qv_text "line 1999999 of"
qv_keys Enter
qv_wait_for "line 1999999 of many"
qv_keys M-x
qv_stop
