#!/usr/bin/env bash
# The terminal is given back exactly as it was: after a normal end and after every
# signal that ends the program the line settings (stty -a) equal those from before,
# the pane has left the alternate screen and the mouse is off. The signal still ends
# the program (exit status 128 + its number). A signal ignored when the program
# started stays ignored: the program goes on.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
program="$QV_BUILD/tools/qvkeys/qvkeys"
qv_need "$program"
work=$(mktemp -d)
trap 'qv_cleanup; rm -rf "$work"' EXIT

# A shell in the pane records the settings, runs the program, records them again.
# The first argument is a command run before the program (e.g. a trap).
script="$work/run.sh"
cat >"$script" <<SCRIPT
ulimit -c 0
eval "\$1"
stty -a >"$work/before"
"$program" &
echo \$! >"$work/pid"
wait \$!
echo "status \$?" >"$work/status"
stty -a >"$work/after"
echo "shell again"
sleep 30
SCRIPT

mouse_flags() {
  qv_tmux display-message -p -t "$QV_SESSION" \
    '#{mouse_any_flag}#{mouse_button_flag}#{mouse_all_flag}#{mouse_sgr_flag}'
}

# run_once HOW [SETUP]: HOW is "keys" (the program's own end, Esc Esc) or a signal
# name sent from outside; SETUP runs in the shell before the program starts.
run_once() {
  rm -f "$work"/{before,after,pid,status}
  qv_start 80 25 "bash $script '${2:-}'"
  qv_wait_for "qvkeys:"
  [[ "$(qv_alternate_on)" == 1 ]] || qv_fail "the program did not take the alternate screen"
  [[ "$(mouse_flags)" == *1* ]] || qv_fail "the program did not switch the mouse on"
  if [[ $1 == keys ]]; then
    qv_keys Escape Escape
  else
    kill -"$1" "$(cat "$work/pid")"
  fi
  qv_wait_for "shell again"
  [[ "$(qv_alternate_on)" == 0 ]] || qv_fail "$1: still on the alternate screen"
  [[ "$(mouse_flags)" == 0000 ]] || qv_fail "$1: the mouse is still on ($(mouse_flags))"
  diff "$work/before" "$work/after" >&2 || qv_fail "$1: line settings differ after the end"
  qv_stop
}

expect_status() { # what, status
  [[ "$(cat "$work/status")" == "status $2" ]] || qv_fail "$1: $(cat "$work/status")"
}

run_once keys
expect_status "normal end" 0
for signal in TERM HUP FPE ILL TRAP USR1 USR2 ALRM XCPU XFSZ PIPE; do
  run_once "$signal"
  expect_status "SIG$signal" $((128 + $(kill -l "$signal")))
done

# Ignored at start (as `nohup` or a pipeline's writer may have it): the program
# lives on, decodes the next key, and ends normally.
rm -f "$work"/{before,after,pid,status}
qv_start 80 25 "bash $script 'trap \"\" PIPE'"
qv_wait_for "qvkeys:"
kill -PIPE "$(cat "$work/pid")"
qv_keys F1
qv_wait_for "key  3B00 F1"
[[ "$(qv_alternate_on)" == 1 ]] || qv_fail "ignored SIGPIPE: the terminal was given back"
qv_keys Escape Escape
qv_wait_for "shell again"
expect_status "ignored SIGPIPE" 0
echo "PASS"
