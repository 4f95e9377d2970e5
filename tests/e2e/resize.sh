#!/usr/bin/env bash
# qvhello follows a resize of its terminal: after `tmux resize-window` the status
# line sits on the new bottom row, the bar on the top row, and the desktop
# pattern spans the new width with nothing left over from the old layout.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

program="$QV_BUILD/tools/qvhello/qvhello"
qv_need "$program"

pattern() { printf '░%.0s' $(seq "$1"); }
# qv_wait_row ROW REGEX: polls until 0-based ROW matches the extended REGEX.
qv_wait_row() {
  local i
  for ((i = 0; i < QV_WAIT_SECONDS * 20; i++)); do
    qv_row "$1" | grep -qE -- "$2" && return 0
    sleep 0.05
  done
  qv_fail "row $1 never matched '$2'"
}

qv_start 80 25 "'$program'"
qv_wait_row 24 '^ Alt-X Exit *$'

qv_tmux resize-window -t "$QV_SESSION" -x 100 -y 30
qv_wait_row 29 '^ Alt-X Exit *$'
[[ "$(qv_capture | wc -l)" -eq 30 ]] || qv_fail "pane rows"
qv_row 0 | grep -qE '^  File *$' || qv_fail "menu bar row"
# The old status line on row 24 is gone; desktop rows span the new width.
for row in 1 24 28; do
  [[ "$(qv_row "$row")" == "$(pattern 100)" ]] || qv_fail "row $row is not desktop pattern"
done

qv_tmux resize-window -t "$QV_SESSION" -x 60 -y 20
qv_wait_row 19 '^ Alt-X Exit *$'
[[ "$(qv_row 18)" == "$(pattern 60)" ]] || qv_fail "row 18 after shrinking"
qv_keys M-x
qv_wait_exit >/dev/null
echo "PASS"
