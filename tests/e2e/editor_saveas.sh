#!/usr/bin/env bash
# Save as on a real terminal (tmux): F3 in qvedit opens the file dialog with
# the file's full path in its name line; a new name typed there is where the
# text goes, the window's title follows it, and the first file stays as it was.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

program="$QV_BUILD/tools/qvedit/qvedit"
qv_need "$program"

work=$(mktemp -d)
trap 'qv_cleanup; rm -rf "$work"' EXIT

mkdir "$work/other"
file="$work/first.txt"
printf 'kept\n' >"$file"

qv_start 80 25 "'$program' '$file'"
qv_wait_for "first.txt"
qv_wait_for " 1:1 "

qv_text "new "
qv_keys F3
qv_wait_for "Save file as"
qv_wait_for "Files"
# The name line starts selected: typing replaces it.
qv_text "$work/other/second.txt"
qv_keys Enter
qv_wait_file "$work/other/second.txt" $'new kept\n'
qv_wait_gone "Save file as"
qv_wait_for "second.txt"
[[ "$(cat "$file")" == "kept" ]] || qv_fail "the first file changed"

qv_keys M-x
status=$(qv_wait_exit)
[[ "$status" == 0 ]] || qv_fail "qvedit ended with $status"
echo "PASS: editor save as"
