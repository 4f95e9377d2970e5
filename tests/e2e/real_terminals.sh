#!/usr/bin/env bash
# Against real implementations: kitty and xterm, each in a virtual X display, each
# driven through one session of qvkeys by real key presses (xdotool). The program
# must read each terminal's answers (its name, the keyboard mode chosen: the
# keyboard protocol in kitty, modifyOtherKeys in xterm), tell Ctrl-I, Ctrl-H and
# Ctrl-M from Tab, Backspace and Enter, get Alt-O as Alt-O (not an 8-bit "ï"), take
# a lone Esc as Esc, and copy to the X clipboard through OSC 52. Skips, saying why,
# where the display or a terminal cannot start.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
program="$QV_BUILD/tools/qvkeys/qvkeys"
qv_need "$program"
skip() {
  echo "SKIP: $*"
  exit 77
}
for tool in Xvfb xdotool xclip; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
work=$(mktemp -d)
pids=()
finish() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  qv_cleanup
  rm -rf "$work"
}
trap finish EXIT

Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.05; done
[[ -s "$work/display" ]] || skip "Xvfb did not start: $(tail -1 "$work/xvfb.log")"
export DISPLAY=":$(cat "$work/display")"

# Waits (bounded) until the log holds a line matching $2 (a fixed string).
wait_log() { # log text
  local i
  for ((i = 0; i < QV_WAIT_SECONDS * 20; i++)); do
    grep -qF -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.05
  done
  echo "--- log:" >&2
  cat "$1" >&2
  qv_fail "the log never showed '$2'"
}

wait_clipboard() { # text
  local i
  for ((i = 0; i < QV_WAIT_SECONDS * 20; i++)); do
    [[ "$(xclip -o -selection clipboard 2>/dev/null)" == "$1" ]] && return 0
    sleep 0.05
  done
  qv_fail "the clipboard holds '$(xclip -o -selection clipboard 2>/dev/null)', not '$1'"
}

# session NAME TERMINAL-NAME-PREFIX KEYBOARD COMMAND...: runs qvkeys in the terminal the
# command starts, types, and checks what qvkeys decoded.
session() {
  local name=$1 version=$2 keyboard=$3
  shift 3
  local log="$work/$name.log"
  command -v "$1" >/dev/null || { echo "$name: not installed, skipped"; return 0; }
  "$@" env QV_KEYS_LOG="$log" "$program" >"$work/$name.out" 2>&1 &
  local pid=$!
  pids+=($pid)
  local window="" i
  for ((i = 0; i < QV_WAIT_SECONDS * 20; i++)); do
    window=$(xdotool search --name "^qv-$name\$" 2>/dev/null | head -1) || true
    [[ -n $window && -s $log ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if [[ -z $window || ! -s $log ]]; then
    echo "$name: could not start ($(tail -1 "$work/$name.out")), skipped"
    return 0
  fi
  wait_log "$log" "terminal $version"
  wait_log "$log" "keyboard $keyboard"
  printf 'before' | xclip -selection clipboard
  xdotool windowfocus --sync "$window"
  local key
  for key in ctrl+i Tab alt+o Escape ctrl+h BackSpace ctrl+m Return; do
    xdotool key "$key"
    sleep 0.05 # one key a read, so each Esc stands alone
  done
  xdotool key F2
  local expected=("key  1709 Ctrl-I" "key  0F09 Tab" "key  1800 Alt-O" "key  011B Esc"
    "key  2308 Ctrl-H" "key  0E08 Backspace" "key  320D Ctrl-M" "key  1C0D Enter" "key  3C00 F2")
  wait_log "$log" "key  3C00 F2"
  diff <(grep '^key ' "$log" | cut -c1-40 | sed 's/  shift.*//') <(printf '%s\n' "${expected[@]}") >&2 ||
    qv_fail "$name: the keys decoded differ"
  wait_clipboard "key  1C0D Enter  shift 00"
  xdotool key q
  for ((i = 0; i < QV_WAIT_SECONDS * 20; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$pid" 2>/dev/null && qv_fail "$name: qvkeys did not end on q"
  echo "$name: $(grep -m1 "^terminal $version" "$log")"
  ran=$((ran + 1))
}

ran=0
session kitty "kitty(" kitty kitty -T qv-kitty -o allow_remote_control=no \
  -o "clipboard_control=write-clipboard write-primary"
session xterm "XTerm(" modifyOtherKeys xterm -T qv-xterm \
  -xrm 'XTerm*disallowedWindowOps: 20,21,SetXprop' -e
((ran > 0)) || skip "neither kitty nor xterm could run here"
echo "real terminals: ok ($ran)"
