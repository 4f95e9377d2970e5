#!/usr/bin/env bash
# Message boxes on a real terminal (tmux): qvmsgbox shows one, it is answered
# by a key as a user would, and once the terminal is restored the program
# prints the command that answered it and ends with status 0. Its standard
# output goes to a file (the screen still goes to the pane's terminal), so what
# it printed is read whatever the pane does with the lines after it ends.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

program="$QV_BUILD/tools/qvmsgbox/qvmsgbox"
qv_need "$program"
work=$(mktemp -d)
trap 'qv_cleanup; rm -rf "$work"' EXIT

# show KIND BUTTONS TEXT: the program in the one 80 x 25 pane (its earlier
# command replaced, the screen cleared); case n writes out.n and status.n.
case_number=0
show() {
  case_number=$((case_number + 1))
  local command
  command="clear; $(printf '%q ' "$program" "$@")>$work/out.$case_number; \
echo \$? >$work/status.$case_number; sleep 60"
  if ((case_number == 1)); then
    qv_start 80 25 "$command"
  else
    qv_tmux respawn-pane -k -t "$QV_SESSION" "$command" || qv_fail "tmux could not respawn the pane"
  fi
}

# finished EXPECTED: waits (bounded) until the program of this case has ended,
# then checks its status, what it printed and that the terminal is back.
finished() {
  local i status=$work/status.$case_number
  for ((i = 0; i < QV_WAIT_SECONDS * 20; i++)); do
    [[ -s "$status" ]] && break
    sleep 0.05
  done
  [[ -s "$status" ]] || qv_fail "qvmsgbox did not end"
  [[ "$(cat "$status")" == 0 ]] || qv_fail "qvmsgbox ended with status $(cat "$status")"
  [[ "$(cat "$work/out.$case_number")" == "$1" ]] ||
    qv_fail "qvmsgbox printed '$(cat "$work/out.$case_number")', not '$1'"
  [[ "$(qv_alternate_on)" == 0 ]] || qv_fail "the terminal was left on the alternate screen"
}

# answer KEY EXPECTED KIND BUTTONS TEXT: shows the box, checks its title and
# text, presses KEY and checks what the program printed.
answer() {
  local key=$1 expected=$2 kind=$3 buttons=$4 text=$5 title
  title="$(tr '[:lower:]' '[:upper:]' <<<"${kind:0:1}")${kind:1}"
  show "$kind" "$buttons" "$text"
  qv_wait_for "═ $title ═"
  qv_wait_for "$text"
  qv_keys "$key"
  finished "$expected"
}

# A confirmation with three buttons, answered with the hot letter of "No".
answer n "command NoCmd (13)" confirm yes,no,cancel "Save the changes to notes.txt?"
# An error box: Enter presses its only button, which has the focus.
answer Enter "command OkCmd (10)" error ok "Disk full."
# Esc cancels even when no Cancel button is shown.
answer Escape "command CancelCmd (11)" confirm yes,no "Quit now?"
# The buttons are laid out: all three captions of a warning box are on its button row.
show warning yes,ok,cancel "Careful."
qv_wait_for "Careful."
row=$(qv_row 14)
for caption in Yes OK Cancel; do
  [[ "$row" == *"$caption"* ]] || qv_fail "button row lacks '$caption': $row"
done
qv_keys Enter
finished "command YesCmd (12)"

echo "PASS: message boxes answered by key"
