#!/usr/bin/env bash
# Copying in qvedit reaches the terminal's clipboard: with tmux taking OSC 52
# (set-clipboard on), a line selected with Shift-End and copied with Ctrl-Ins
# lands in tmux's paste buffer as UTF-8, a cut (Shift-Del) replaces it; with
# QV_NO_OSC52=1 a copy stays inside the program.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

program="$QV_BUILD/tools/qvedit/qvedit"
qv_need "$program"
work=$(mktemp -d)
trap 'qv_cleanup; rm -rf "$work"' EXIT
printf 'gr\xc3\xbc\xc3\x9fe \xe2\x9c\x93\nsecond line\n' >"$work/note.txt"

# Polls until tmux's newest paste buffer holds exactly $1.
wait_buffer() {
  local i limit=$((QV_WAIT_SECONDS * 20))
  for ((i = 0; i < limit; i++)); do
    [[ "$(qv_tmux show-buffer 2>/dev/null)" == "$1" ]] && return 0
    sleep 0.05
  done
  qv_fail "tmux's buffer holds '$(qv_tmux show-buffer 2>/dev/null)', not '$1'"
}

qv_start 80 25 "'$program' '$work/note.txt'"
qv_tmux set -s set-clipboard on
qv_wait_for "second line"
qv_wait_for " 1:1 "
qv_keys S-End C-IC
wait_buffer $'gr\xc3\xbc\xc3\x9fe \xe2\x9c\x93'
qv_keys Down Home S-End S-DC
wait_buffer "second line"
qv_wait_gone "second line"
qv_stop

# Switched off: the buffer stays as it was.
qv_start 80 25 "QV_NO_OSC52=1 '$program' '$work/note.txt'"
qv_tmux set -s set-clipboard on
qv_tmux set-buffer "untouched"
qv_wait_for "second line"
qv_keys S-End C-IC
qv_wait_gone " 1:1 "
sleep 0.5
[[ "$(qv_tmux show-buffer)" == "untouched" ]] || qv_fail "QV_NO_OSC52=1 still sent the copy"
