#!/usr/bin/env bash
# The two generators as a user runs them: in an empty folder each writes its
# resource file (the same bytes the build made) and says what it says; where
# the file cannot be created, or the disk is full, each prints its stream error
# line and exits 1. One run sits in a tmux pane to show that a generator never
# takes the terminal: the pane shows only the program's own line.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

rezgen="$QV_BUILD/rezgen/rezgen"
formgen="$QV_BUILD/formgen/formgen"
qv_need "$rezgen"
qv_need "$formgen"

work="$(mktemp -d "${TMPDIR:-/tmp}/qv-generators-XXXXXX")"
trap 'qv_cleanup; rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# expect NAME WANTED_STATUS WANTED_OUTPUT_REGEX FOLDER PROGRAM
expect() {
  local name=$1 wanted_status=$2 wanted=$3 folder=$4 program=$5 output status
  status=0
  output="$(cd "$folder" && "$program" 2>&1)" || status=$?
  [[ $status == "$wanted_status" ]] || fail "$name: exit status $status, wanted $wanted_status"
  [[ "$output" =~ ^${wanted}$ ]] || fail "$name: printed '$output', wanted /$wanted/"
}

# A normal run in an empty folder.
mkdir "$work/rez" "$work/parts"
expect "rezgen" 0 "" "$work/rez" "$rezgen"
expect "formgen" 0 "Creating PARTS.QVF" "$work/parts" "$formgen"
[[ $(stat -c %s "$work/rez/QVRDEMO.REZ" 2>/dev/null) == 3558 ]] || fail "QVRDEMO.REZ is not 3558 bytes"
[[ $(head -c 4 "$work/rez/QVRDEMO.REZ" 2>/dev/null) == FBPR ]] || fail "QVRDEMO.REZ does not begin with FBPR"
cmp -s "$work/rez/QVRDEMO.REZ" "$QV_BUILD/rezgen/QVRDEMO.REZ" || fail "QVRDEMO.REZ differs from the build's"
cmp -s "$work/parts/PARTS.QVF" "$QV_BUILD/formgen/PARTS.QVF" || fail "PARTS.QVF differs from the build's"
[[ $(ls -A "$work/rez") == QVRDEMO.REZ ]] || fail "rezgen left other files"

# Where nothing can be created (root may write anywhere else).
expect "rezgen, no folder" 1 "Error in stream: Code = -2 Info = [0-9]+" /proc/self "$rezgen"
expect "formgen, no folder" 1 $'Creating PARTS.QVF\nStream error: -2 \\([0-9]+\\)' /proc/self "$formgen"

# A full disk: the output file is /dev/full.
mkdir "$work/full"
ln -s /dev/full "$work/full/QVRDEMO.REZ"
ln -s /dev/full "$work/full/PARTS.QVF"
expect "rezgen, disk full" 1 "Error in stream: Code = -1 Info = 28" "$work/full" "$rezgen"
expect "formgen, disk full" 1 $'Creating PARTS.QVF\nStream error: -1 \\(28\\)' "$work/full" "$formgen"

# On a terminal: the line shows, followed by the shell's, and the screen is
# never switched. (The pane stays open so that tmux keeps what was printed.)
mkdir "$work/tty"
qv_start 60 10 "cd '$work/tty' && '$formgen'; echo \"status=\$?\"; sleep 30"
qv_wait_for "status=0"
qv_capture | head -2 | tr '\n' '|' | grep -qx "Creating PARTS.QVF|status=0|" ||
  fail "formgen in a pane showed '$(qv_capture | head -2)'"
[[ "$(qv_alternate_on)" == 0 ]] || fail "formgen switched the terminal's screen"
qv_stop

if ((failures > 0)); then
  exit 1
fi
echo "generators: all cases passed"
