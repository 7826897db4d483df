#!/usr/bin/env bash
# The session script: log-in in a real terminal through tallix, the commands
# of the chosen use run from the suite's directory with their exit code, and
# the calling shell's directory and variables left alone.
BIN="$1"
source "$(dirname "$0")/lib.sh"

cp "$BIN/tallix" "$SUITE/"
"$BIN/tallycfg" "$SUITE/LOGS.CNF" --name Tom --use Games --use Budget \
  --desktop '1:pwd>ran|echo two>>ran|cd /|V=new|exit 3' >/dev/null
"$BIN/tallycfg" "$SUITE/OTHER.CNF" --name Ann --use Letters \
  --desktop '1:echo "other $V" >ran' >/dev/null

"$SUITE/tallix" --version | grep -qx 'tallix [0-9][0-9.]*' || fail "tallix --version"
"$SUITE/tallix" --help | grep -q '^Usage: tallix \[CONFIG\]' || fail "tallix --help"
[ -e "$SUITE/logs.tmp" ] && fail "--help or --version logged on"

# The caller: somewhere else, with a variable of its own.
mkdir "$ROOT/elsewhere"
cat >"$ROOT/caller.sh" <<EOF
cd '$ROOT/elsewhere' || exit 99
V=old
export V
'$SUITE/tallix' "\$@"
echo "[code \$?] [\$PWD] [\$V]"
EOF
session() { start_pane 'TALLIX_CLOCK="1990-03-05 09:00:00"' -- sh "$ROOT/caller.sh" "$@"; }

# Use 1 has commands: log-in ends with 5, the commands run in the suite, the
# last one's code is the script's, and nothing of theirs reaches the caller.
session
wait_for "USE ARROWS TO PICK CHOICES"
keys F10
wait_for "[exit 0]"
shows "[code 3] [$ROOT/elsewhere] [old]" || fail "code, directory or variable of the caller"
printf '%s\ntwo\n' "$SUITE" >"$ROOT/expected"
cmp -s "$SUITE/ran" "$ROOT/expected" || fail "commands: $(cat "$SUITE/ran" 2>&1)"
[ -e "$SUITE/logs.tmp" ] || fail "no open entry after log-on"
rm "$SUITE/ran" "$SUITE/logs.tmp"

# Leaving log-in without logging on: its code 0 is passed on, nothing runs.
session
wait_for "USE ARROWS TO PICK CHOICES"
keys Escape
wait_for "[exit 0]"
shows "[code 0] [$ROOT/elsewhere] [old]" || fail "log-in's own code"
[ -e "$SUITE/ran" ] && fail "commands ran without a log-on"

# Arguments go to log-in: another configuration file and its commands.
session other
wait_for "Letters"
keys F10
wait_for "[exit 0]"
shows "[code 0] [$ROOT/elsewhere] [old]" || fail "code with another configuration"
[ "$(cat "$SUITE/ran")" = "other old" ] || fail "commands of OTHER.CNF: $(cat "$SUITE/ran")"

# A terminal login with the lines of tallix(1): log on as the login shell
# starts, off as it ends, even with a terminal type nobody knows by then;
# dash with a trap in ~/.profile, bash with ~/.bash_profile and ~/.bash_logout.
log_off_lines="if [ -t 0 ]; then
  case \${TERM:-dumb} in dumb | unknown) TERM=vt100 ;; esac
  infocmp \"\$TERM\" >/dev/null 2>&1 || TERM=vt100
  TERM=\$TERM '$SUITE/log-off'
fi"
mkdir "$ROOT/dash" "$ROOT/bash"
printf "[ -t 0 ] && '%s/tallix'\ntrap '%s' EXIT\n" "$SUITE" "${log_off_lines//\'/\'\\\'\'}" >"$ROOT/dash/.profile"
printf "[ -t 0 ] && '%s/tallix'\n" "$SUITE" >"$ROOT/bash/.bash_profile"
printf '%s\n' "$log_off_lines" >"$ROOT/bash/.bash_logout"
day=6
for shell in dash bash; do
  rm -f "$SUITE/ran" "$SUITE/logs.tmp"
  start_pane "TALLIX_CLOCK=\"1990-03-0$day 09:00:00\"" "HOME='$ROOT/$shell'" -- "$shell" -l
  wait_for "USE ARROWS TO PICK CHOICES"
  keys Enter  # on to the uses, where Right picks Budget, a use without commands
  wait_until 5 cursor_row_is 11 || fail "$shell: Return did not move to the uses"
  keys Right
  wait_until 5 shows_colours '44mBudget' || fail "$shell: Right in the uses"
  keys F10
  wait_until 10 test -e "$SUITE/logs.tmp" || fail "$shell: no log-on at the login"
  [ -e "$SUITE/ran" ] && fail "$shell: commands of a use without any ran"
  raw "TERM=no-such-terminal; TALLIX_CLOCK=\"1990-03-0$day 10:30:00\"; export TALLIX_CLOCK; exit"
  keys Enter
  wait_for "[exit 0]"
  shows "*** Total Secs: 5400" || fail "$shell: no entry total at the end of the login shell"
  [ -e "$SUITE/logs.tmp" ] && fail "$shell: still logged on after the login shell ended"
  day=$((day + 1))
done

# What the real log-in never does, with a stand-in beside a copy of the
# script: LF line ends, the file's name in another case, other exit codes,
# a failure with code 5, and the script reached through a symbolic link.
STAND="$ROOT/stand-in"
mkdir "$STAND" "$ROOT/bin"
cp "$BIN/tallix" "$STAND/"
cat >"$STAND/log-in" <<'EOF'
#!/bin/sh
[ "$1" = exit ] && exit "$2"
cd "$(dirname "$0")" || exit 9
printf 'echo "one $1" >lf\nexit 4\n' >logs1.bat
exit 5
EOF
chmod +x "$STAND/log-in"
ln -s "$STAND/tallix" "$ROOT/bin/tallix"
code=0
(cd "$ROOT/elsewhere" && "$ROOT/bin/tallix" exit 7) || code=$?
[ $code = 7 ] || fail "log-in's code 7 came back as $code"
code=0
(cd "$ROOT/elsewhere" && "$ROOT/bin/tallix" x) || code=$?
[ $code = 4 ] || fail "the commands' code 4 in a LF file came back as $code"
[ "$(cat "$STAND/lf")" = "one " ] || fail "LF commands ran as $(cat "$STAND/lf")"
[ -e "$ROOT/elsewhere/lf" ] && fail "commands ran in the caller's directory"

# A log-in that fails with error 5 writes nothing: a LOGS1.BAT left from an
# earlier log-on must not run.
printf 'echo stale >stale\r\n' >"$STAND/LOGS1.BAT"
code=0
"$STAND/tallix" exit 5 2>"$ROOT/said" || code=$?
[ $code = 5 ] || fail "a failed log-in's code 5 came back as $code"
[ -e "$STAND/stale" ] && fail "an old LOGS1.BAT ran"
grep -q "wrote no LOGS1.BAT" "$ROOT/said" || fail "no word of the missing LOGS1.BAT"
exit 0
