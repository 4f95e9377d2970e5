#!/usr/bin/env bash
# The file dialog on a real terminal with two CJK names (which it once showed
# alike as "¿¿¿.txt", opening the first for the second) and a name holding the
# byte 0xFF: the list shows each as its characters, the details pane follows
# the focus, and choosing the second CJK name prints exactly its bytes.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

program="$QV_BUILD/tools/qvfiledlg/qvfiledlg"
qv_need "$program"

work="$(mktemp -d)"
trap 'qv_cleanup; rm -rf "$work"' EXIT
mkdir "$work/here"
touch "$work/here/日本語.txt" "$work/here/中文字.txt" "$work/here/$(printf 'bad\xff.txt')"
dir="$(cd "$work/here" && pwd -P)"

qv_start 80 25 "cd '$dir' && '$program' > '$work/out' 2>&1"
qv_wait_for "Open a File"
qv_wait_for "中文字.txt"
qv_wait_for "日本語.txt"
qv_wait_for "$(printf 'bad\u00a0.txt')" # 0xFF is not UTF-8: its cp437 glyph
qv_keys Tab
qv_wait_for " bad"
# The list runs bad\xFF.txt, 中文字.txt, 日本語.txt: the second CJK name is two down.
qv_keys Down
qv_wait_for " 中文字.txt   0"
qv_keys Down
qv_wait_for " 日本語.txt   0"
qv_keys Enter
status=$(qv_wait_exit)
[[ "$status" == 0 ]] || qv_fail "exit status $status"
expected="$(printf 'file %s/\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt' "$dir")"
[[ "$(cat "$work/out")" == "$expected" ]] ||
  qv_fail "printed '$(cat "$work/out")', expected '$expected'"
echo "ok"
