#!/usr/bin/env bash
# The designer's menu editor on a real terminal (tmux): in a copy of the demo's
# resources, an item is added to the File menu below Open... and named in its
# properties; the preview shows the File menu with it while it is edited, and the
# demo started beside the saved file has it in its File menu.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

designer="$QV_BUILD/tools/qvdesign/qvdesign"
demo="$QV_BUILD/demo/qvdemo-bare"
qv_need "$designer"
qv_need "$demo"

work=$(mktemp -d)
trap 'qv_cleanup; rm -rf "$work"' EXIT
cp "$demo" "$work/qvdemo"
cp "$QV_BUILD/rezgen/QVRDEMO.REZ" "$work/QVRDEMO.REZ"

qv_start 80 25 "cd '$work' && '$designer' QVRDEMO.REZ"
qv_wait_for "AboutDialog"
qv_keys Enter # the menu bar, first in the list
qv_wait_for "MenuBar: line 1 of"
# Line 9 is Open... in the File menu; Ins adds an item after it.
qv_keys Down Down Down Down Down Down Down Down
qv_wait_for "MenuBar: line 9 of"
qv_keys IC
qv_wait_for "~N~ew item"
qv_keys Enter
qv_wait_for "Key text"
qv_text "~R~eport"
qv_keys Tab
qv_text "Ctrl-R"
qv_keys Enter
qv_wait_for "~R~eport  [Ctrl-R] cmd 1000"
# The preview below the editor: the File menu open with the new item under Open...
qv_capture | grep -A1 "│ Open\.\.\. *F3 │" | grep -q "│ Report *Ctrl-R │" ||
  qv_fail "the preview does not show the new item below Open..."
qv_keys F2
qv_wait_gone "[modified]"
qv_keys M-x
[[ "$(qv_wait_exit)" == 0 ]] || qv_fail "the designer did not end with status 0"
qv_stop

qv_start 80 25 "cd '$work' && ./qvdemo"
qv_wait_for "F1 Help"
qv_keys M-f
qv_wait_for "Open..."
qv_capture | grep -A1 "│ Open\.\.\. *F3 │" | grep -q "│ Report *Ctrl-R │" ||
  qv_fail "the demo's File menu does not have the new item"
qv_keys Escape
qv_keys M-x
qv_wait_gone "F1 Help"
echo "qvdesign_menu: 1 passed, 0 failed"
