#!/usr/bin/env bash
# `cmake --install BUILD --prefix DIR`: DIR/bin holds the suite's programs
# and nothing else, DIR/share/man the pages, and DIR/bin works as a suite
# directory (log on and off from another directory; the files land there).
# Usage: cmake_install.sh BUILD_DIR PROGRAM...
set -euo pipefail
build="$1"
shift
BIN="$build/bin"
source "$(dirname "$0")/../e2e/lib.sh"

prefix="$ROOT/opt/tallix"
cmake --install "$build" --prefix "$prefix" >/dev/null

allowed=" log-in log-off tallysum install tallycfg tallylog tallix "
for program in "$@"; do
  [ -x "$prefix/bin/$program" ] || fail "$program not installed into DIR/bin"
  [ -f "$prefix/share/man/man1/$program.1" ] || fail "no page $program.1 in DIR/share/man/man1"
done
[ -f "$prefix/share/man/man5/tallix.5" ] || fail "no page tallix.5 in DIR/share/man/man5"
for file in "$prefix"/bin/*; do
  case "$allowed" in *" $(basename "$file") "*) ;; *) fail "DIR/bin holds $(basename "$file")" ;; esac
done
# Everything the build puts into bin/ (the session script too) is installed.
[ "$(ls "$build/bin")" = "$(ls "$prefix/bin")" ] ||
  fail "DIR/bin holds $(ls "$prefix/bin" | xargs), the build's bin/ $(ls "$build/bin" | xargs)"
stray=$(cd "$prefix" && find . -type f ! -path './bin/*' ! -path './share/man/man[15]/*')
[ -z "$stray" ] || fail "installed outside bin and share/man: $stray"

# The installed directory is the suite: a configuration, a log-on and a
# log-off started from elsewhere keep their files beside the programs.
"$prefix/bin/tallycfg" "$prefix/bin/LOGS.CNF" --name Ann --use Budget >/dev/null
start_pane 'TALLIX_CLOCK="2026-12-20 09:00:00"' -- "$prefix/bin/log-in"
wait_for "USE ARROWS TO PICK CHOICES"
keys F10
wait_for "[exit 0]"
[ "$(stat -c %s "$prefix/bin/logs.tmp" 2>/dev/null)" = 73 ] || fail "no open entry in DIR/bin"
start_pane 'TALLIX_CLOCK="2026-12-20 10:30:00"' -- "$prefix/bin/log-off"
wait_for "[exit 0]"
shows "*** Total Secs: 5400" || fail "entry total"
[ "$(stat -c %s "$prefix/bin/logs.prm" 2>/dev/null)" = 73 ] || fail "no record in DIR/bin/logs.prm"
[ ! -e "$prefix/bin/logs.tmp" ] || fail "LOGS.TMP left in DIR/bin"
[ ! -e "$SUITE/logs.prm" ] && [ ! -e "$SUITE/LOGS.PRM" ] || fail "the log was written where the programs were started"
# tallylog, started from elsewhere as well, corrects that log and journals it there.
(cd "$ROOT" && TALLIX_CLOCK="2026-12-20 11:00:00" "$prefix/bin/tallylog" amend 1 \
  --comment "installed" >/dev/null) || fail "tallylog amend in DIR/bin"
[ -s "$prefix/bin/logs.aud" ] || fail "no journal LOGS.AUD beside DIR/bin/logs.prm"
echo "installed suite works from $prefix/bin"
