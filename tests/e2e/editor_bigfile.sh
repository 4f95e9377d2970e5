#!/usr/bin/env bash
# A 10 MB file in qvedit on a real terminal (tmux): it opens (no "Not enough
# memory"), Ctrl-PgDn goes to its end, a line typed there is saved by F2, and the
# file on disk is the original followed by that line, byte for byte.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

program="$QV_BUILD/tools/qvedit/qvedit"
qv_need "$program"

work=$(mktemp -d)
trap 'qv_cleanup; rm -rf "$work"' EXIT

file="$work/big.txt"
expected="$work/expected"
# 192,308 lines of 52 bytes: 10,000,016 bytes of text with accents. (No wide
# characters: the terminal output hangs on a wide character shifted by one
# column, a fault of the screen encoder outside the editor.)
awk 'BEGIN { for (i = 0; i < 192308; i++) print "the quick brown fox café naïve straße jumps over" }' >"$file"
size=$(stat -c %s "$file")
((size >= 10000000)) || qv_fail "the sample file has only $size bytes"
cp "$file" "$expected"
printf 'the end\n' >>"$expected"

qv_start 80 25 "'$program' '$file'"
qv_wait_for "the quick brown fox café naïve straße jumps over"
qv_wait_for " 1:1 "

qv_keys C-NPage
qv_wait_for "192309:1 "
qv_text "the end"
qv_wait_for "192309:8 "
qv_keys Enter
qv_wait_for "192310:1 "

qv_keys F2
for ((i = 0; i < QV_WAIT_SECONDS * 20; i++)); do
  cmp -s "$file" "$expected" && break
  sleep 0.05
done
cmp -s "$file" "$expected" || qv_fail "the saved file is not the original plus the typed line"

qv_keys M-x
status=$(qv_wait_exit)
[[ "$status" == 0 ]] || qv_fail "qvedit ended with $status"
echo "PASS: editor_bigfile"
