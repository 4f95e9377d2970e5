#!/usr/bin/env bash
# The terminal is given back exactly as it was: after a normal end and after
# SIGTERM the line settings (stty -a) equal those from before, and the pane has
# left the alternate screen. SIGTERM still ends the program by that signal.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
program="$QV_BUILD/tools/qvkeys/qvkeys"
qv_need "$program"
work=$(mktemp -d)
trap 'qv_cleanup; rm -rf "$work"' EXIT

# A shell in the pane records the settings, runs the program, records them again.
script="$work/run.sh"
cat >"$script" <<SCRIPT
stty -a >"$work/before"
"$program" &
echo \$! >"$work/pid"
wait \$!
echo "status \$?" >"$work/status"
stty -a >"$work/after"
echo "shell again"
sleep 30
SCRIPT

run_once() { # how to end it: keys | term
  rm -f "$work"/{before,after,pid,status}
  qv_start 80 25 "bash $script"
  qv_wait_for "qvkeys:"
  [[ "$(qv_alternate_on)" == 1 ]] || qv_fail "the program did not take the alternate screen"
  if [[ $1 == keys ]]; then
    qv_keys Escape Escape
  else
    kill -TERM "$(cat "$work/pid")"
  fi
  qv_wait_for "shell again"
  [[ "$(qv_alternate_on)" == 0 ]] || qv_fail "$1: still on the alternate screen"
  diff "$work/before" "$work/after" >&2 || qv_fail "$1: line settings differ after the end"
  qv_stop
}

run_once keys
[[ "$(cat "$work/status")" == "status 0" ]] || qv_fail "normal end: $(cat "$work/status")"
run_once term
[[ "$(cat "$work/status")" == "status 143" ]] || qv_fail "SIGTERM: $(cat "$work/status")"
echo "PASS"
