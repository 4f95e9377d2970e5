#!/usr/bin/env bash
# A program stopped from a job-control shell, whose terminal is resized while it is
# stopped, follows the new size when `fg` continues it: the status line sits on the
# new bottom row at once. The resize signal went to the shell, which had the
# terminal; the program hears nothing of it. Stopped by SIGTSTP (the program gives
# the terminal back and stops) and by SIGSTOP (it cannot notice the stop at all).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
program="$QV_BUILD/tools/qvhello/qvhello"
qv_need "$program"
work=$(mktemp -d)
trap 'qv_cleanup; rm -rf "$work"' EXIT

# qv_wait_row ROW REGEX: polls until 0-based ROW matches the extended REGEX.
qv_wait_row() {
  local i
  for ((i = 0; i < QV_WAIT_SECONDS * 20; i++)); do
    qv_row "$1" | grep -qE -- "$2" && return 0
    sleep 0.05
  done
  qv_fail "row $1 never matched '$2'"
}

for stop in TSTP STOP; do
  rm -f "$work/pid"
  qv_start 80 25 "env PS1='shell\$ ' bash --norc --noprofile -i"
  qv_wait_for 'shell$'
  qv_text "sh -c 'echo \$\$ >$work/pid; exec \"$program\"'"
  qv_keys Enter
  qv_wait_row 24 '^ Alt-X Exit *$'

  kill -"$stop" "$(cat "$work/pid")"
  qv_wait_for "Stopped"
  qv_tmux resize-window -t "$QV_SESSION" -x 100 -y 30
  qv_text "fg"
  qv_keys Enter
  qv_wait_row 29 '^ Alt-X Exit *$'
  qv_row 0 | grep -qE '^  File *$' || qv_fail "SIG$stop: menu bar row"
  [[ "$(qv_row 1)" == "$(printf '░%.0s' $(seq 100))" ]] || qv_fail "SIG$stop: desktop width"

  qv_keys M-x
  qv_wait_for 'shell$'
  qv_stop
done
echo "PASS"
