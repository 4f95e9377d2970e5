#!/usr/bin/env bash
# Unambiguous keys in tmux with extended keys on: the programs ask tmux what it is,
# switch its extended keys on, and tmux then reports Ctrl-I apart from Tab (here sent
# as tmux passes it on, CSI 105;5u). In a memo Ctrl-I inserts a tab and Tab moves to
# the next control; a lone Esc closes a menu; and after Alt-X and after
# SIGTERM every mode is off again: the alternate screen, the mouse, and extended
# keys (Ctrl-Enter, which tmux can only send as an extended key, no longer arrives).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
qvkeys="$QV_BUILD/tools/qvkeys/qvkeys"
qvhello="$QV_BUILD/tools/qvhello/qvhello"
qv_need "$qvkeys"
qv_need "$qvhello"
printf 'set -s extended-keys on\nset -as terminal-features "xterm*:extkeys"\n' >>"$QV_TMUX_CONF"

# After the program: three bytes typed into the pane, shown in hex.
after='stty raw -echo; echo; echo READY; dd bs=1 count=3 2>/dev/null | od -An -tx1; sleep 30'

modes_off() { # what
  qv_wait_for "READY"
  [[ "$(qv_alternate_on)" == 0 ]] || qv_fail "$1: still on the alternate screen"
  local mouse
  mouse=$(qv_tmux display-message -p -t "$QV_SESSION" \
    '#{mouse_any_flag}#{mouse_button_flag}#{mouse_all_flag}#{mouse_sgr_flag}')
  [[ $mouse == 0000 ]] || qv_fail "$1: the mouse is still on ($mouse)"
  qv_keys C-Enter x y z
  qv_wait_for "78 79 7a"
  qv_capture | grep -q "1b 5b" && qv_fail "$1: tmux still sends extended keys"
  return 0
}

# The memo: a, Ctrl-I, b in the memo; Tab moves to the input line; c; Enter closes.
qv_start 80 25 "'$qvkeys' --memo; sleep 30"
qv_wait_for "Memo"
qv_keys a
qv_text $'\e[105;5u'
qv_keys b Tab c Enter
qv_wait_for "command"
qv_capture | grep -qxF 'memo [a\tb]' || qv_fail "Ctrl-I did not insert a tab in the memo"
qv_capture | grep -qxF 'line [c]' || qv_fail "Tab did not move on to the input line"
qv_stop

# qvkeys says what it found and shows Ctrl-Enter as tmux sends it; SIGTERM ends it.
qv_start 100 30 "'$qvkeys' & pid=\$!; echo \$pid >'$QV_STATUS_DIR/pid'; wait \$pid; $after"
qv_wait_for "keyboard modifyOtherKeys"
qv_capture | grep -q "terminal tmux " || qv_fail "tmux's version answer was not read"
qv_keys C-Enter
qv_wait_for "key  1C0A Ctrl-Enter"
kill -TERM "$(cat "$QV_STATUS_DIR/pid")"
modes_off "SIGTERM"
qv_stop

# A menu opened with a click closes on a lone Esc; Alt-X ends the program.
qv_start 80 25 "'$qvhello'; $after"
qv_wait_for "Alt-X Exit"
qv_text $'\e[<0;3;1M'
qv_text $'\e[<0;3;1m'
qv_wait_for "Exit  Alt-X"
qv_keys Escape
qv_wait_gone "Exit  Alt-X"
qv_keys M-x
modes_off "Alt-X"
qv_stop
echo "keyboard modes: ok"
