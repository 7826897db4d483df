# End-to-end helpers: the real programs in an 80 x 25 tmux pane.
# Each test sources this with BIN (the folder of the built programs) set.
set -euo pipefail

# The suite's settings of the shell that started the test are not the
# test's: each test sets what it needs.
for name in $(compgen -e); do
  case $name in TALLIX_* | NO_COLOR) unset "$name" ;; esac
done

ROOT=$(mktemp -d /tmp/tallix-e2e-XXXXXX)
SUITE="$ROOT/LOGS"
TMUX_SOCKET="$ROOT/tmux.sock"  # inside ROOT, so that the clean-up removes it
mkdir -p "$SUITE"
cp "$BIN/log-in" "$BIN/log-off" "$SUITE/"
export LANG=C.UTF-8 TERM=xterm-256color

t() { tmux -S "$TMUX_SOCKET" "$@"; }

cleanup() {
  t kill-server 2>/dev/null || true
  rm -rf "$ROOT"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen:" >&2
  screen_text >&2 || true
  exit 1
}

pane_command() {
  local envs=()
  while [ "$1" != "--" ]; do envs+=("$1"); shift; done
  shift
  echo "cd '$SUITE' && env TALLIX_DRIVES='C=$ROOT' ${envs[*]} $*; echo \"[exit \$?]\"; sleep 60"
}

# start_pane ENV... -- COMMAND: a fresh 80 x 25 session (or PANE_SIZE=WxH)
# running COMMAND in the suite, under TERM PANE_TERM.
start_pane() {
  local term="${PANE_TERM:-tmux-256color}" size="${PANE_SIZE:-80x25}"
  # One server for the whole test, kept alive between sessions.
  printf 'set -g exit-empty off\nset -g default-terminal %s\n' "$term" >"$ROOT/tmux.conf"
  if t has-session 2>/dev/null; then
    t set -g default-terminal "$term"
    for s in $(t list-sessions -F '#S'); do t kill-session -t "$s"; done
  fi
  t -f "$ROOT/tmux.conf" new-session -d -x "${size%x*}" -y "${size#*x}" -s e2e "$(pane_command "$@")"
}

# start_second_pane NAME ENV... -- COMMAND: one more session on the same server.
start_second_pane() {
  local name="$1"
  shift
  t new-session -d -x 80 -y 25 -s "$name" "$(pane_command "$@")"
}

screen_text() { t capture-pane -p -t "${PANE:-e2e}"; }
screen_colours() { t capture-pane -p -e -t "${PANE:-e2e}"; }
pane_flag() { t display -p -t "${PANE:-e2e}" "#{$1}"; }

# wait_until SECONDS COMMAND...: until COMMAND succeeds.
wait_until() {
  local limit="$1" i=0
  shift
  while [ $i -lt $((limit * 20)) ]; do
    "$@" && return 0
    sleep 0.05
    i=$((i + 1))
  done
  return 1
}
shows() { screen_text | grep -qF -- "$1"; }
shows_colours() { screen_colours | grep -q -- "$1"; }
cursor_row_is() { [ "$(pane_flag cursor_y)" = "$(($1 - 1))" ]; }

# wait_for TEXT [SECONDS]: until the pane shows TEXT.
wait_for() { wait_until "${2:-10}" shows "$1" || fail "waited for '$1'"; }

keys() { t send-keys -t "${PANE:-e2e}" "$@"; }
raw() { t send-keys -t "${PANE:-e2e}" -l "$1"; }

# Bytes of a file as hex, for comparing records.
hex() { od -An -v -tx1 "$1" | tr -d ' \n'; }
# field FILE OFFSET LENGTH: bytes of a record file, e.g. the name is at 1, 8.
field() { dd if="$1" bs=1 skip="$2" count="$3" 2>/dev/null; }
