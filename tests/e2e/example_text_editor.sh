#!/usr/bin/env bash
# examples/text_editor: text typed into a new file's window is saved with F2;
# the File and Edit menus open from the bar; Alt-X quits with status 0.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

program="$QV_BUILD/examples/text_editor"
qv_need "$program"
work=$(mktemp -d)
trap 'qv_cleanup; rm -rf "$work"' EXIT
qv_start 80 25 "cd '$work' && '$program' notes.txt"
qv_wait_for "notes.txt"

qv_text "Hello, editor"
qv_keys Enter
qv_text "second line"
qv_wait_for "second line"
qv_keys F2
for ((i = 0; i < 100; i++)); do
  [[ -s "$work/notes.txt" ]] && break
  sleep 0.05
done
[[ "$(cat "$work/notes.txt")" == $'Hello, editor\nsecond line' ]] ||
  qv_fail "F2 did not save the text: '$(cat "$work/notes.txt" 2>/dev/null)'"

qv_keys F10
qv_keys Enter
qv_wait_for "Save as..."
qv_keys Escape
qv_wait_gone "Save as..."
sleep 0.2 # let the lone Esc be taken as such before the next key
qv_keys M-e
qv_wait_for "Shift-Ins"
qv_keys Escape
qv_wait_gone "Shift-Ins"

sleep 0.2
qv_keys M-x
[[ "$(qv_wait_exit)" == 0 ]] || qv_fail "text_editor's exit status"
echo "PASS"
