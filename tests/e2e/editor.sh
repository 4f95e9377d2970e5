#!/usr/bin/env bash
# The editor on a real terminal (tmux): qvedit opens a file in an edit window,
# text is typed and pasted (bracketed paste), F2 saves, and the file on disk
# holds the typed text, its old contents kept in the ".BAK" copy. Alt-X then
# quits without a question, as nothing is left unsaved.
set -euo pipefail
export LC_ALL=C.UTF-8

: "${QV_BUILD:?QV_BUILD must name the build folder}"
program="$QV_BUILD/tools/qvedit/qvedit"
if [[ ! -x "$program" ]]; then
  echo "FAIL: $program was not built" >&2
  exit 1
fi

socket="qv-$$-editor"
work=$(mktemp -d)
tmux_() { tmux -L "$socket" "$@"; }
cleanup() {
  tmux_ kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

screen() { tmux_ capture-pane -p -t qv; }
# Polls (at most 5 s) until the pane shows the text $1.
wait_text() {
  local i
  for ((i = 0; i < 100; i++)); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  echo "FAIL: '$1' did not appear; the screen was:" >&2
  screen >&2
  exit 1
}
# Polls (at most 5 s) until file $1 holds exactly the bytes of $2.
wait_file() {
  local i
  for ((i = 0; i < 100; i++)); do
    [[ -f "$1" ]] && [[ "$(od -An -c "$1")" == "$(printf '%s' "$2" | od -An -c)" ]] && return 0
    sleep 0.05
  done
  echo "FAIL: $1 does not hold the expected text; it holds:" >&2
  od -c "$1" >&2 || true
  exit 1
}

file="$work/note.txt"
printf 'first line\n' >"$file"

tmux_ -f /dev/null new-session -d -s qv -x 80 -y 25 "$program $file; echo EXITED \$?; sleep 30"
tmux_ set-option -t qv status off >/dev/null

wait_text "first line"
wait_text "note.txt"
wait_text " 1:1 "

tmux_ send-keys -t qv -l "typed text"
tmux_ send-keys -t qv Enter
wait_text " 2:1 "
# A paste arrives as typed characters and Enter.
tmux_ set-buffer -b qvpaste $'pasted\n'
tmux_ paste-buffer -p -b qvpaste -t qv
wait_text " 3:1 "
wait_text "pasted"

tmux_ send-keys -t qv F2
wait_file "$file" $'typed text\npasted\nfirst line\n'
wait_file "$work/note.BAK" $'first line\n'

tmux_ send-keys -t qv M-x
wait_text "EXITED 0"
echo "PASS: editor"
