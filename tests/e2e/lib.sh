# Shared helpers for the end-to-end tests: each test runs its program in a tmux
# server of its own (a private socket, so parallel runs never meet), in a pane of
# a fixed size, types with send-keys and reads the pane with capture-pane. Every
# wait is a bounded poll for a text. Source it:
#   source "$(dirname "$0")/lib.sh"
#   qv_start 80 25 "$QV_BUILD/tools/qvkeys/qvkeys"
#   qv_keys F1; qv_wait_for "F1"; qv_stop
# The servers are killed when the script exits, whatever way it exits; a script
# that sets an EXIT trap of its own calls qv_cleanup in it.
# Only ever sourced (no shebang, no run bit): the sourcing script has set
# -euo pipefail, which these helpers are written for.

export LC_ALL=C.UTF-8
: "${QV_BUILD:?QV_BUILD must name the build folder}"
: "${QV_SOURCE:=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"

QV_SOCKET_BASE="qv-$$-$(basename "$0" .sh)"
QV_SOCKET="$QV_SOCKET_BASE"
QV_SOCKETS=()
QV_SESSION="qv"
# Seconds a wait polls before it fails.
QV_WAIT_SECONDS="${QV_WAIT_SECONDS:-20}"
# The server's settings are read before the pane exists, so the pane has its final size
# from the start (no resize right after the program started) and stays after it ends.
QV_TMUX_CONF="$(mktemp "${TMPDIR:-/tmp}/qv-tmux-XXXXXX.conf")"
printf 'set -g status off\nset -g remain-on-exit on\nset -g history-limit 1000\n' >"$QV_TMUX_CONF"
QV_STATUS_DIR="$(mktemp -d "${TMPDIR:-/tmp}/qv-status-XXXXXX")"
QV_STATUS_FILE=""

qv_tmux() { tmux -L "$QV_SOCKET" "$@"; }

qv_cleanup() {
  local socket
  for socket in "${QV_SOCKETS[@]}"; do
    tmux -L "$socket" kill-server >/dev/null 2>&1 || true
  done
  rm -f "$QV_TMUX_CONF"
  rm -rf "$QV_STATUS_DIR"
}
trap qv_cleanup EXIT

# Fails the test with a message and the pane as it is.
qv_fail() {
  echo "FAIL: $*" >&2
  if qv_tmux has-session -t "$QV_SESSION" 2>/dev/null; then
    echo "--- pane:" >&2
    qv_capture >&2
    echo "---" >&2
  fi
  exit 1
}

# The program named must exist and be executable.
qv_need() {
  [[ -x "$1" ]] || qv_fail "$1 was not built"
}

# qv_start WIDTH HEIGHT COMMAND...: a server with one pane of that size running the
# command (through sh -c, so environment settings and redirections may be given).
# The pane stays after the command ends, so its exit status can be read. Each start
# gets a server of its own, so a start right after qv_stop never meets the old one.
qv_start() {
  local width=$1 height=$2
  shift 2
  QV_SOCKET="$QV_SOCKET_BASE-${#QV_SOCKETS[@]}"
  QV_SOCKETS+=("$QV_SOCKET")
  # The pane's shell also writes its exit status to a file: tmux 3.3 does not
  # always report the status of a pane that has ended.
  QV_STATUS_FILE="$QV_STATUS_DIR/status-${#QV_SOCKETS[@]}"
  rm -f "$QV_STATUS_FILE"
  qv_tmux -f "$QV_TMUX_CONF" new-session -d -s "$QV_SESSION" -x "$width" -y "$height" \
    "$*; echo \$? > '$QV_STATUS_FILE'" || qv_fail "tmux could not start"
}

# Keys as tmux names them (F1, C-Left, M-x, Escape, BTab, Enter ...).
qv_keys() { qv_tmux send-keys -t "$QV_SESSION" "$@"; }
# Literal text (UTF-8 characters, or raw escape sequences built with $'...').
qv_text() { qv_tmux send-keys -t "$QV_SESSION" -l "$1"; }

# The pane's text, one line a row (-e: with the escape sequences of its attributes).
qv_capture() { qv_tmux capture-pane -p -t "$QV_SESSION" "$@"; }

# qv_wait_for TEXT: polls until the pane shows TEXT (a fixed string).
qv_wait_for() {
  local i limit=$((QV_WAIT_SECONDS * 20))
  for ((i = 0; i < limit; i++)); do
    qv_capture | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  qv_fail "the pane never showed '$1'"
}

# qv_wait_gone TEXT: polls until the pane no longer shows TEXT.
qv_wait_gone() {
  local i limit=$((QV_WAIT_SECONDS * 20))
  for ((i = 0; i < limit; i++)); do
    qv_capture | grep -qF -- "$1" || return 0
    sleep 0.05
  done
  qv_fail "the pane still shows '$1'"
}

# qv_wait_same FILE EXPECTED: polls until FILE has the bytes of file EXPECTED (a
# program's save may take a while to land: a megabyte, a rename).
qv_wait_same() {
  local i limit=$((QV_WAIT_SECONDS * 40))
  for ((i = 0; i < limit; i++)); do
    cmp -s "$1" "$2" && return 0
    sleep 0.05
  done
  ls -l "$1" "$2" >&2 || true
  qv_fail "$1 does not hold the expected bytes"
}

# qv_wait_file FILE BYTES: polls until FILE holds exactly BYTES.
qv_wait_file() {
  local expected
  expected=$(mktemp "$QV_STATUS_DIR/expected-XXXXXX")
  printf '%s' "$2" >"$expected"
  qv_wait_same "$1" "$expected"
}

# The process id of the program in the pane.
qv_pid() { qv_tmux display-message -p -t "$QV_SESSION" '#{pane_pid}'; }

# qv_wait_exit: polls until the pane's program has ended; prints its exit status.
# tmux may report the end before the status (or, now and then, never fill it in);
# then the status comes from the line tmux writes into the dead pane.
qv_wait_exit() {
  local i status dead=0 limit=$((QV_WAIT_SECONDS * 20))
  for ((i = 0; i < limit; i++)); do
    if [[ -s "$QV_STATUS_FILE" ]]; then
      cat "$QV_STATUS_FILE"
      return 0
    fi
    if [[ "$(qv_tmux display-message -p -t "$QV_SESSION" '#{pane_dead}')" == 1 ]]; then
      status=$(qv_tmux display-message -p -t "$QV_SESSION" '#{pane_dead_status}')
      if [[ -z "$status" ]]; then
        status=$(qv_capture | sed -n 's/.*Pane is dead (status \([0-9]*\).*/\1/p' | tail -1)
      fi
      if [[ -n "$status" ]]; then
        echo "$status"
        return 0
      fi
      if ((++dead > 40)); then
        echo "?"
        return 0
      fi
    fi
    sleep 0.05
  done
  qv_fail "the program did not end"
}

# The row (0-based) of the pane as text.
qv_row() { qv_capture | sed -n "$(($1 + 1))p"; }

# Whether the pane shows the alternate screen now (1) or the normal one (0).
qv_alternate_on() { qv_tmux display-message -p -t "$QV_SESSION" '#{alternate_on}'; }

# Kills the server now (the EXIT trap kills every server the test started).
qv_stop() { qv_tmux kill-server >/dev/null 2>&1 || true; }
