#!/usr/bin/env bash
# --help and --version of every program of the suite, answered before any
# setting is read and without touching the terminal.
# Usage: command_line.sh BIN_DIR VERSION PROGRAM...
set -euo pipefail
bin="$1" version="$2"
shift 2
out=$(mktemp -d /tmp/tallix-cli-XXXXXX)
trap 'rm -rf "$out"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

for program in "$@"; do
  # Settings that would stop the program at once, no terminal, and nothing
  # on standard input: only the answer itself can pass.
  run() {
    env -i PATH=/usr/bin:/bin TERM=dumb TALLIX_CLOCK=never TALLIX_DRIVES=nowhere \
      "$bin/$program" "$@" </dev/null >"$out/stdout" 2>"$out/stderr"
  }
  code=0; run --help || code=$?
  [ "$code" = 0 ] || fail "$program --help: exit code $code"
  [ ! -s "$out/stderr" ] || fail "$program --help wrote to standard error: $(head -c 200 "$out/stderr")"
  [ "$(head -c 7 "$out/stdout")" = "Usage: " ] ||
    fail "$program --help does not begin with \"Usage: \""
  grep -q "$program" "$out/stdout" || fail "$program --help does not name the program"
  grep -q 'TALLIX_' "$out/stdout" || fail "$program --help names no setting"
  grep -qi 'exit code' "$out/stdout" || fail "$program --help names no exit codes"
  ! grep -q $'\e' "$out/stdout" || fail "$program --help wrote terminal control sequences"
  long=$(awk 'length($0) > 79' "$out/stdout")
  [ -z "$long" ] || fail "$program --help has lines wider than the screen: $long"

  code=0; run --version || code=$?
  [ "$code" = 0 ] || fail "$program --version: exit code $code"
  [ "$(cat "$out/stdout")" = "$program $version" ] ||
    fail "$program --version printed \"$(head -c 200 "$out/stdout")\", not \"$program $version\""
  [ ! -s "$out/stderr" ] || fail "$program --version wrote to standard error"

  # A mistyped option is refused before anything is done, also by the
  # screen programs, which would otherwise take it for a file name or
  # close the open entry.
  code=0; run --no-such-option || code=$?
  [ "$code" = 2 ] || fail "$program --no-such-option: exit code $code, not 2"
  [ -s "$out/stdout" ] && fail "$program --no-such-option wrote to standard output"
  [ "$(wc -l <"$out/stderr")" = 1 ] && grep -q "^$program: .*--no-such-option" "$out/stderr" ||
    fail "$program --no-such-option: not one line naming it: $(head -c 200 "$out/stderr")"

  # The libraries of printing, hashing and PDF pages are loaded when a run
  # needs them: linked, they would load (with all they bring) at every start.
  heavy=$(ldd "$bin/$program" | grep -oE 'lib(cups|crypto|pangocairo|cairo)[^ ]*' || true)
  [ -z "$heavy" ] || fail "$program loads at every start: $heavy"

  # A full standard output is a failure the caller must see.
  code=0; "$bin/$program" --version >/dev/full 2>/dev/null || code=$?
  [ "$code" != 0 ] || fail "$program --version to a full disk reported success"
done
[ "$failed" = 0 ] && echo "--help and --version of $# programs"
exit "$failed"
