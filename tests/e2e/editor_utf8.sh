#!/usr/bin/env bash
# Characters beyond ASCII in qvedit on a real terminal (tmux): é (which code
# page 437 has), € (which it lacks), 中 (two columns) and 😀 (an emoji) typed
# into a new file show as typed, the indicator counts four characters, and F2
# writes exactly their UTF-8 bytes.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

program="$QV_BUILD/tools/qvedit/qvedit"
qv_need "$program"

work=$(mktemp -d)
trap 'qv_cleanup; rm -rf "$work"' EXIT

file="$work/new.txt"
expected="$work/expected"
printf '\xc3\xa9\xe2\x82\xac\xe4\xb8\xad\xf0\x9f\x98\x80' >"$expected"

qv_start 80 25 "'$program' '$file'"
qv_wait_for "new.txt"
qv_wait_for " 1:1 "

qv_text "é€中😀"
qv_wait_for " 1:5 "
qv_wait_for "é€中😀"

qv_keys F2
for ((i = 0; i < QV_WAIT_SECONDS * 20; i++)); do
  [[ -f "$file" ]] && cmp -s "$file" "$expected" && break
  sleep 0.05
done
if ! cmp -s "$file" "$expected"; then
  od -An -tx1 "$file" >&2 || true
  qv_fail "the saved file does not hold the typed characters' UTF-8 bytes"
fi

qv_keys M-x
status=$(qv_wait_exit)
[[ "$status" == 0 ]] || qv_fail "qvedit ended with $status"
echo "PASS: editor_utf8"
