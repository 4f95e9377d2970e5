#!/usr/bin/env bash
# The file dialog on a real terminal: in a prepared directory, part of a name
# is typed in the list (the search jumps to it), a file is chosen with the
# arrows and Enter, and the program prints the full path it was handed, the
# name's own UTF-8 bytes included. A second run types a directory and a
# wildcard into the name line and cancels with Esc.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

program="$QV_BUILD/tools/qvfiledlg/qvfiledlg"
qv_need "$program"

work="$(mktemp -d)"
trap 'qv_cleanup; rm -rf "$work"' EXIT
mkdir "$work/docs"
touch "$work/alpha.txt" "$work/beta notes.txt" "$work/café.txt" "$work/gamma.txt" \
  "$work/docs/inside.md" "$work/docs/other.txt"
dir="$(cd "$work" && pwd -P)"

run_dialog() {
  rm -f "$work/out"
  qv_start 80 25 "cd '$dir' && '$program' > '$work/out' 2>&1"
}

run_dialog
qv_wait_for "Open a File"
qv_wait_for "alpha.txt"
qv_wait_for "café.txt"
qv_keys Tab
qv_text "ga"
qv_wait_for " gamma.txt"  # the details pane follows the search
qv_keys Up
qv_wait_for " café.txt  "
qv_keys Enter
status="$(qv_wait_exit)"
[[ "$status" == 0 ]] || qv_fail "exit status $status"
expected="file $dir/café.txt"
[[ "$(cat "$work/out")" == "$expected" ]] ||
  qv_fail "printed '$(cat "$work/out")', expected '$expected'"
qv_stop
# A server of its own: a new one on the old socket can race the old one's exit.
QV_SOCKET="$QV_SOCKET-second"

# Typing a directory moves the list; a wildcard filters it; Esc cancels.
run_dialog
qv_wait_for "Open a File"
qv_text "docs"
qv_keys Enter
qv_wait_for "inside.md"
qv_wait_for "$dir/docs/*.*"
qv_keys M-n
qv_text "*.md"
qv_keys Enter
qv_wait_gone "other.txt"
qv_wait_for "inside.md"
qv_keys Escape
status="$(qv_wait_exit)"
[[ "$status" == 1 ]] || qv_fail "exit status $status after Esc"
[[ "$(cat "$work/out")" == "cancelled" ]] || qv_fail "printed '$(cat "$work/out")'"
echo "ok"
