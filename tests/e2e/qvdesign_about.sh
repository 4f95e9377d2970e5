#!/usr/bin/env bash
# The designer on a real terminal (tmux): a copy of the demo's resources is
# opened, the About box's OK button is dragged four columns to the right with
# the mouse and the file saved; the demo, started beside that file, shows the
# button where it was dragged to. Alt-X ends both with status 0.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

designer="$QV_BUILD/tools/qvdesign/qvdesign"
demo="$QV_BUILD/demo/qvdemo-bare"
qv_need "$designer"
qv_need "$demo"

work=$(mktemp -d)
trap 'qv_cleanup; rm -rf "$work"' EXIT
# The demo without a resource block reads QVRDEMO.REZ beside itself.
cp "$demo" "$work/qvdemo"
cp "$QV_BUILD/rezgen/QVRDEMO.REZ" "$work/QVRDEMO.REZ"
cp "$work/QVRDEMO.REZ" "$work/original.rez"

# SGR mouse reports: press, motion with the left button held, release (1-based cells).
press() { qv_text $'\e[<0;'"$1;$2M"; }
drag() { qv_text $'\e[<32;'"$1;$2M"; }
release() { qv_text $'\e[<0;'"$1;$2m"; }

qv_start 80 25 "cd '$work' && '$designer' QVRDEMO.REZ"
qv_wait_for "AboutDialog"
qv_keys Down Down Down Enter
qv_wait_for "Quillview Demo"
# The About box stands at the desktop's top left, as its stored form says: its
# OK button at dialog cells (15,8)-(25,10), screen row 9 (the bar is row 0).
qv_row 9 | grep -q '^║                  OK   ▄ ' || qv_fail "the About box's OK button is not where it is stored"
press 19 10
drag 21 10
drag 23 10
release 23 10
qv_wait_for "Button (19,8)-(29,10)"
qv_row 9 | grep -q '^║                      OK   ▄ ' || qv_fail "the button did not follow the mouse"
# Undo and redo give the move back and take it again.
qv_keys C-z
qv_wait_for "Button (15,8)-(25,10)"
qv_keys C-y
qv_wait_for "Button (19,8)-(29,10)"
qv_keys F2
qv_wait_gone "[modified]"
qv_keys M-x
[[ "$(qv_wait_exit)" == 0 ]] || qv_fail "the designer did not end with status 0"
cmp -s "$work/QVRDEMO.REZ" "$work/original.rez" && qv_fail "the saved file is unchanged"
qv_stop

qv_start 80 25 "cd '$work' && ./qvdemo"
qv_wait_for "F1 Help"
qv_keys M-Space
qv_wait_for "About"
qv_keys a
qv_wait_for "Quillview Demo"
qv_capture | grep -q '║                      OK   ▄ ' || qv_fail "the demo does not show the moved button"
qv_capture | grep -q '║                  OK   ▄ ' && qv_fail "the demo shows the button where it was"
qv_keys Enter
qv_wait_gone "Quillview Demo"
qv_keys M-x
qv_wait_gone "F1 Help"
echo "qvdesign_about: 1 passed, 0 failed"
