#!/usr/bin/env bash
# qvdemo follows a resize of its terminal: after `tmux resize-window` the menu
# bar spans the new width, the status line sits on the new bottom row and the
# rest is desktop pattern, with nothing left over from the old layout.
set -u
build=${QV_BUILD:?QV_BUILD must name the build folder}
program="$build/demo/qvdemo"
[ -x "$program" ] || { echo "no $program"; exit 1; }

socket="qv-$$-resize"
tm() { tmux -L "$socket" "$@"; }
cleanup() { tm kill-server 2>/dev/null; }
trap cleanup EXIT

screen() { tm capture-pane -p -t qv; }
fail() { echo "FAIL: $1"; screen; exit 1; }
# Waits up to 10 s for line $1 of the pane to match the extended regex $2.
wait_line() {
  for _ in $(seq 100); do
    screen | sed -n "$1p" | grep -qE -- "$2" && return 0
    sleep 0.1
  done
  fail "line $1 never matched: $2"
}

pattern() { printf '░%.0s' $(seq "$1"); }

tm -f /dev/null new-session -d -s qv -x 80 -y 25 "'$program'"
wait_line 25 '^ Alt-X Exit'

tm resize-window -t qv -x 100 -y 30
wait_line 30 '^ Alt-X Exit *$'
rows=$(screen | wc -l)
[ "$rows" -eq 30 ] || fail "pane has $rows rows"
screen | head -1 | grep -qE '^  File *$' || fail "menu bar row"
# Desktop rows span the new width, and the old status line on row 25 is gone.
for row in 2 25 29; do
  [ "$(screen | sed -n "${row}p")" = "$(pattern 100)" ] || fail "row $row is not desktop pattern"
done

tm resize-window -t qv -x 60 -y 20
wait_line 20 '^ Alt-X Exit *$'
[ "$(screen | sed -n 19p)" = "$(pattern 60)" ] || fail "row 19 after shrinking"
tm send-keys -t qv M-x
echo "PASS"
