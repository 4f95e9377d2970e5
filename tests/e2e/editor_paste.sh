#!/usr/bin/env bash
# Nothing pasted is lost: a line of 1,000 characters, then a megabyte of text,
# pasted into qvedit (bracketed paste) and saved with F2 are on disk whole.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

program="$QV_BUILD/tools/qvedit/qvedit"
qv_need "$program"

work=$(mktemp -d)
trap 'qv_cleanup; rm -rf "$work"' EXIT

file="$work/paste.txt"
: >"$file"
qv_start 80 25 "'$program' '$file'"
qv_wait_for "paste.txt"
qv_wait_for " 1:1 "

# 1,000 characters on one line: the old key queue kept 256 of them.
line=$(printf '%s' {0..9}{0..9}{0..9} | tr -d '\n' | cut -c1-1000)
printf '%s\n' "$line" >"$work/expected"
qv_tmux set-buffer -b qvpaste "$line"$'\n'
qv_tmux paste-buffer -p -b qvpaste -t "$QV_SESSION"
qv_wait_for " 2:1 "
qv_keys F2
qv_wait_same "$file" "$work/expected"

# A megabyte more, in lines of 63 characters.
for ((i = 0; i < 16384; i++)); do
  printf 'line %05d of the megabyte pasted into the editor, kept whole.\n' "$i"
done >"$work/mega"
qv_tmux load-buffer -b qvmega "$work/mega"
qv_tmux paste-buffer -p -b qvmega -t "$QV_SESSION"
cat "$work/mega" >>"$work/expected"
QV_WAIT_SECONDS=$((QV_WAIT_SECONDS * 6)) qv_wait_for " 16386:1 "
qv_keys F2
qv_wait_same "$file" "$work/expected"

qv_keys M-x
status=$(qv_wait_exit)
[[ "$status" == 0 ]] || qv_fail "qvedit ended with $status"
echo "PASS: editor_paste"
