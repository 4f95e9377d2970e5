#!/usr/bin/env bash
# qvdemo in an 80x25 tmux pane: the File menu opens with a mouse click on the
# bar (SGR mouse report bytes), Esc closes it, Alt-X quits, and the terminal is
# back in its normal mode afterwards.
set -u
build=${QV_BUILD:?QV_BUILD must name the build folder}
program="$build/demo/qvdemo"
[ -x "$program" ] || { echo "no $program"; exit 1; }

socket="qv-$$-app"
tm() { tmux -L "$socket" "$@"; }
cleanup() { tm kill-server 2>/dev/null; }
trap cleanup EXIT

screen() { tm capture-pane -p -t qv; }
# Waits up to 10 s for a text on the pane.
wait_for() {
  for _ in $(seq 100); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "timed out waiting for: $1"; screen; exit 1
}
fail() { echo "FAIL: $1"; screen; exit 1; }

tm -f /dev/null new-session -d -s qv -x 80 -y 25 \
  "'$program'; echo \"exit=\$?\"; stty -a | tr ' ' '\n' | grep -x -- '-\?icanon'; sleep 60"
wait_for "Alt-X Exit"
screen | head -1 | grep -q '^  File' || fail "menu bar not on the top row"

# Press and release the left button on "File" (column 3, row 1, 1-based).
tm send-keys -t qv -l $'\e[<0;3;1M'
tm send-keys -t qv -l $'\e[<0;3;1m'
wait_for "Exit  Alt-X"
screen | sed -n 2p | grep -q '┌' || fail "box frame not below the bar"

tm send-keys -t qv Escape
for _ in $(seq 50); do
  screen | grep -qF "Exit  Alt-X" || break
  sleep 0.1
done
screen | grep -qF "Exit  Alt-X" && fail "Esc did not close the menu"

sleep 0.2
tm send-keys -t qv M-x
wait_for "exit=0"
screen | grep -qx -- "icanon" || fail "terminal not back in canonical mode"
screen | grep -qF "Alt-X Exit" && fail "the program's screen is still shown"
echo "PASS"
