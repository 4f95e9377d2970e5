#!/usr/bin/env bash
# The editor on a real terminal (tmux): qvedit opens a file in an edit window,
# text is typed and pasted (bracketed paste), F2 saves, and the file on disk
# holds the typed text, its old contents kept in the ".BAK" copy. Alt-X then
# quits at once, as nothing is left unsaved.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

program="$QV_BUILD/tools/qvedit/qvedit"
qv_need "$program"

work=$(mktemp -d)
trap 'qv_cleanup; rm -rf "$work"' EXIT

file="$work/note.txt"
printf 'first line\n' >"$file"

qv_start 80 25 "'$program' '$file'"
qv_wait_for "first line"
qv_wait_for "note.txt"
qv_wait_for " 1:1 "

qv_text "typed text"
qv_keys Enter
qv_wait_for " 2:1 "
# A paste arrives as typed characters and Enter, and keeps its tabs.
qv_tmux set-buffer -b qvpaste $'pasted\tcell\n'
qv_tmux paste-buffer -p -b qvpaste -t "$QV_SESSION"
qv_wait_for " 3:1 "
qv_wait_for "pasted  cell"

qv_keys F2
qv_wait_file "$file" $'typed text\npasted\tcell\nfirst line\n'
qv_wait_file "$work/note.BAK" $'first line\n'

qv_keys M-x
status=$(qv_wait_exit)
[[ "$status" == 0 ]] || qv_fail "qvedit ended with $status"
echo "PASS: editor"
