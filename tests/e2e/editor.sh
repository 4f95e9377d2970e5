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

# tmux 3.3 sometimes reports a dead pane before its exit status: the command
# writes its own status to a file, and the test waits for that file.
wait_status() {
  local i
  for ((i = 0; i < QV_WAIT_SECONDS * 20; i++)); do
    [[ -s "$work/status" ]] && { cat "$work/status"; return 0; }
    sleep 0.05
  done
  qv_fail "the program did not end"
}

# Polls until file $1 holds exactly the bytes $2.
wait_file() {
  local i limit=$((QV_WAIT_SECONDS * 20))
  for ((i = 0; i < limit; i++)); do
    [[ -f "$1" && "$(od -An -c "$1")" == "$(printf '%s' "$2" | od -An -c)" ]] && return 0
    sleep 0.05
  done
  od -c "$1" >&2 || true
  qv_fail "$1 does not hold the expected text"
}

file="$work/note.txt"
printf 'first line\n' >"$file"

qv_start 80 25 "'$program' '$file'; echo \$? > '$work/status'"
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
wait_file "$file" $'typed text\npasted\tcell\nfirst line\n'
wait_file "$work/note.BAK" $'first line\n'

qv_keys M-x
status=$(wait_status)
[[ "$status" == 0 ]] || qv_fail "qvedit ended with $status"
echo "PASS: editor"
