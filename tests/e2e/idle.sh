#!/usr/bin/env bash
# An idle program waits for input instead of polling: left alone for a few
# seconds it uses (almost) no processor time. This checks that the idle wait
# exists; it is not a measure of speed.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
program="$QV_BUILD/tools/qvkeys/qvkeys"
qv_need "$program"
qv_start 80 25 "exec $program"
qv_wait_for "qvkeys:"
pid=$(qv_pid)
ticks() { # user + system time in clock ticks
  awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}
before=$(ticks "$pid")
sleep 3
after=$(ticks "$pid")
used=$((after - before))
hz=$(getconf CLK_TCK)
# A busy loop would use about 3 s (3 * hz ticks); allow a tenth of a second.
(( used * 10 <= hz )) || qv_fail "idle for 3 s the program used $used of $hz ticks a second"
qv_keys q
qv_wait_exit >/dev/null
echo "PASS"
