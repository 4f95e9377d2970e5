#!/usr/bin/env bash
# An input line on a real terminal (tmux): `qvmsgbox input` shows a dialog with
# one line; what is typed (any character, as UTF-8, up to the line's length in
# bytes and never more), pasted by the terminal (bracketed paste) and moved with
# the clipboard keys (Ctrl-Ins copy, Shift-Del cut, Shift-Ins paste) ends up in
# the text the program prints after OK. Its standard output goes to a file, as in
# dialogs_msgbox.sh, so it is read whatever the pane does after the program ends.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

program="$QV_BUILD/tools/qvmsgbox/qvmsgbox"
qv_need "$program"
work=$(mktemp -d)
trap 'qv_cleanup; rm -rf "$work"' EXIT

case_number=0
# show MAXLENGTH [TEXT]: the dialog in the one 80 x 25 pane; case n writes
# out.n and status.n. Waits until the dialog and its text are on the screen.
show() {
  case_number=$((case_number + 1))
  local command
  command="clear; $(printf '%q ' "$program" input "$@")>$work/out.$case_number; \
echo \$? >$work/status.$case_number; sleep 60"
  if ((case_number == 1)); then
    qv_start 80 25 "$command"
  else
    qv_tmux respawn-pane -k -t "$QV_SESSION" "$command" || qv_fail "tmux could not respawn the pane"
  fi
  qv_wait_for "═ Input ═"
  if (($# == 2)); then
    qv_wait_for "$2"
  fi
}

# finished TEXT: presses Enter (OK is the default button), waits (bounded) for
# the program to end and checks that it printed TEXT as the line's text.
finished() {
  local i status=$work/status.$case_number
  qv_keys Enter
  for ((i = 0; i < QV_WAIT_SECONDS * 20; i++)); do
    [[ -s "$status" ]] && break
    sleep 0.05
  done
  [[ -s "$status" ]] || qv_fail "qvmsgbox did not end"
  [[ "$(cat "$status")" == 0 ]] || qv_fail "qvmsgbox ended with status $(cat "$status")"
  local expected
  expected=$(printf 'command OkCmd (10)\ntext [%s]' "$1")
  [[ "$(cat "$work/out.$case_number")" == "$expected" ]] ||
    qv_fail "qvmsgbox printed '$(cat "$work/out.$case_number")', not '$expected'"
}

ctrl_ins=$'\e[2;5~'
shift_ins=$'\e[2;2~'
shift_del=$'\e[3;2~'

# Typed characters of every kind go in as UTF-8 (é takes two bytes); once the
# line holds its 10 bytes, the rest is dropped.
show 10
qv_text "aé~!"
qv_wait_for "aé~!"
qv_text "0123456789"
qv_wait_for "aé~!01234"
finished "aé~!01234"

# A character that does not fit whole is refused: 中 needs 3 bytes, 2 are left.
show 10 abcdefgh
qv_keys End
qv_text "中x"
qv_wait_for "abcdefghx"
finished "abcdefghx"

# A paste from the terminal longer than the line keeps what fits.
show 10 ab
qv_keys End
qv_tmux set-buffer -b qv-paste "0123456789XYZ"
qv_tmux paste-buffer -p -b qv-paste -t "$QV_SESSION"
qv_wait_for "ab01234567"
finished "ab01234567"

# Entering the line selects its text: Ctrl-Ins copies it, Shift-Ins pastes it at the end.
show 20 hello
qv_text "$ctrl_ins"
qv_keys End
qv_text "$shift_ins"
qv_wait_for "hellohello"
finished "hellohello"

# Shift-Del cuts the selection; what is typed and pasted after it follows.
show 20 abc
qv_text "$shift_del"
qv_wait_gone "abc"
qv_text "x"
qv_keys Home
qv_text "$shift_ins"
qv_wait_for "abcx"
finished "abcx"

echo "PASS: input line typing, paste and clipboard keys"
