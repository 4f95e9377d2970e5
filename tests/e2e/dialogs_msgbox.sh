#!/usr/bin/env bash
# Message boxes on a real terminal (tmux): qvmsgbox shows one, it is answered
# by a key as a user would, and once the terminal is restored the program
# prints the command that answered it.
set -euo pipefail
export LC_ALL=C.UTF-8

: "${QV_BUILD:?QV_BUILD must name the build folder}"
program="$QV_BUILD/tools/qvmsgbox/qvmsgbox"
if [[ ! -x "$program" ]]; then
  echo "FAIL: $program was not built" >&2
  exit 1
fi

socket="qv-$$-dialogs"
tmux_() { tmux -L "$socket" "$@"; }
cleanup() { tmux_ kill-server 2>/dev/null || true; }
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

# run KIND BUTTONS TEXT: starts the program in a fresh 80 x 25 pane that stays
# open after it ends, so what it prints can be read.
run() {
  tmux_ kill-session -t qv 2>/dev/null || true
  tmux_ -f /dev/null new-session -d -s qv -x 80 -y 25 \
    "$(printf '%q ' "$program" "$@"); echo \"[exit \$?]\"; sleep 30"
  tmux_ set-option -t qv status off >/dev/null
}

# A confirmation with three buttons, answered with the hot letter of "No".
run confirm yes,no,cancel "Save the changes to notes.txt?"
wait_text "Confirm"
wait_text "Save the changes to notes.txt?"
wait_text "Yes"
wait_text "Cancel"
tmux_ send-keys -t qv n
wait_text "command NoCmd (13)"
wait_text "[exit 0]"

# An error box: Enter presses its only button.
run error ok "Disk full."
wait_text "Error"
wait_text "Disk full."
tmux_ send-keys -t qv Enter
wait_text "command OkCmd (10)"

# Esc cancels even when no Cancel button is shown.
run confirm yes,no "Quit now?"
wait_text "Quit now?"
tmux_ send-keys -t qv Escape
wait_text "command CancelCmd (11)"

echo "PASS: message boxes answered by key"
