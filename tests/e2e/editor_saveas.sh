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

mkdir "$work/other"
file="$work/first.txt"
printf 'kept\n' >"$file"

qv_start 80 25 "'$program' '$file'; echo \$? > '$work/status'"
qv_wait_for "first.txt"
qv_wait_for " 1:1 "

qv_text "new "
qv_keys F3
qv_wait_for "Save file as"
qv_wait_for "Files"
# The name line starts selected: typing replaces it.
qv_text "$work/other/second.txt"
qv_keys Enter
wait_file "$work/other/second.txt" $'new kept\n'
qv_wait_gone "Save file as"
qv_wait_for "second.txt"
[[ "$(cat "$file")" == "kept" ]] || qv_fail "the first file changed"

qv_keys M-x
status=$(wait_status)
[[ "$status" == 0 ]] || qv_fail "qvedit ended with $status"
echo "PASS: editor save as"
