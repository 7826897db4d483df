# End-to-end helpers: the real programs in an 80 x 25 tmux pane.
# Each test sources this with BIN (the folder of the built programs) set.
set -euo pipefail

SOCKET="tallix-e2e-$$"
ROOT=$(mktemp -d /tmp/tallix-e2e-XXXXXX)
SUITE="$ROOT/LOGS"
mkdir -p "$SUITE"
cp "$BIN/log-in" "$BIN/log-off" "$SUITE/"
export LANG=C.UTF-8 TERM=xterm-256color

cleanup() {
  tmux -L "$SOCKET" kill-server 2>/dev/null || true
  rm -rf "$ROOT"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen:" >&2
  screen_text >&2 || true
  exit 1
}

# start_pane ENV... -- COMMAND: a fresh 80 x 25 session running COMMAND in the suite.
start_pane() {
  local envs=()
  while [ "$1" != "--" ]; do envs+=("$1"); shift; done
  shift
  # One server for the whole test, kept alive between sessions.
  printf 'set -g exit-empty off\nset -g default-terminal %s\n' "${PANE_TERM:-tmux-256color}" \
    >"$ROOT/tmux.conf"
  if tmux -L "$SOCKET" has-session 2>/dev/null; then
    tmux -L "$SOCKET" set -g default-terminal "${PANE_TERM:-tmux-256color}"
    for s in $(tmux -L "$SOCKET" list-sessions -F '#S'); do tmux -L "$SOCKET" kill-session -t "$s"; done
  fi
  tmux -L "$SOCKET" -f "$ROOT/tmux.conf" new-session -d -x 80 -y 25 -s e2e \
    "cd '$SUITE' && env TALLIX_DRIVES='C=$ROOT' ${envs[*]} $*; echo \"[exit \$?]\"; sleep 30"
}

# start_second_pane NAME ENV... -- COMMAND: one more session on the same server.
start_second_pane() {
  local name="$1" envs=()
  shift
  while [ "$1" != "--" ]; do envs+=("$1"); shift; done
  shift
  tmux -L "$SOCKET" new-session -d -x 80 -y 25 -s "$name" \
    "cd '$SUITE' && env TALLIX_DRIVES='C=$ROOT' ${envs[*]} $*; echo \"[exit \$?]\"; sleep 30"
}

screen_text() { tmux -L "$SOCKET" capture-pane -p -t "${PANE:-e2e}"; }
screen_colours() { tmux -L "$SOCKET" capture-pane -p -e -t "${PANE:-e2e}"; }

# wait_for TEXT [SECONDS]: until the pane shows TEXT.
wait_for() {
  local text="$1" limit="${2:-10}" i=0
  while [ $i -lt $((limit * 20)) ]; do
    screen_text | grep -qF -- "$text" && return 0
    sleep 0.05
    i=$((i + 1))
  done
  fail "waited for '$text'"
}

keys() { tmux -L "$SOCKET" send-keys -t "${PANE:-e2e}" "$@"; }
raw() { tmux -L "$SOCKET" send-keys -t "${PANE:-e2e}" -l "$1"; }

# Bytes of a file as hex, for comparing records.
hex() { od -An -v -tx1 "$1" | tr -d ' \n'; }
