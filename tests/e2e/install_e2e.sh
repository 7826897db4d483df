#!/usr/bin/env bash
# INSTALL in a real terminal: the built suite installed into a new directory,
# the installed suite logging on and off from there and totalling the log,
# installed again over it keeping its configuration and log, a typed path
# left with ESC, and a slow copy that shows how far it is.
BIN=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.sh"

DEST="$ROOT/TALLIX"
# The built programs are drive D:, the destination lies on C:.
DRIVES="TALLIX_DRIVES='C=$ROOT;D=$BIN'"
digest() { (cd "$1" && sha256sum LOGS.CNF logs.prm); }

start_pane "$DRIVES" -- "'$BIN/install'" "'C:\\TALLIX'"
wait_for "Is this correct? Y/N"
shows "Original path D:\\" || fail "the source directory"
shows "DRIVE/PATH: C:\\TALLIX" || fail "the destination"
screen_text | head -1 | grep -qF " TALLIX: Ver 2.0 Installation Program" || fail "title bar"
shows_colours $'\e\[30m\e\[47m TALLIX: Ver 2.0 Installation Program' || fail "grey title bar"
keys y
wait_for "C:\\TALLIX not Found"
shows "Do you want C:\\TALLIX Created?" || fail "create question"
keys y
wait_for "All files are successfully copied to C:\\TALLIX"
shows "You will have to run TALLYCFG to set up your configuration files" || fail "TALLYCFG text"
keys Enter
wait_for "[exit 0]"
# Every program of the release, byte for byte and still runnable.
for f in "$BIN"/*; do
  [ -f "$f" ] || continue
  name=$(basename "$f")
  cmp -s "$f" "$DEST/$name" || fail "$name differs or is missing"
  [ -x "$DEST/$name" ] || fail "$name is not executable"
done
[ "$(ls "$BIN" | wc -l)" = "$(ls "$DEST" | wc -l)" ] || fail "other files: $(ls "$DEST")"

# The installed suite works on its own directory, wherever it is started.
"$DEST/tallycfg" "$DEST/LOGS.CNF" --name Tom --use Games >/dev/null
start_pane 'TALLIX_CLOCK="1990-03-05 09:00:00"' -- "'$DEST/log-in'"
wait_for "USE ARROWS TO PICK CHOICES"
keys F10
wait_for "[exit 0]"
[ -e "$DEST/logs.tmp" ] || fail "LOGS.TMP not in the installed suite"
start_pane 'TALLIX_CLOCK="1990-03-05 10:00:00"' -- "'$DEST/log-off'"
wait_for "[exit 0]"
shows "*** Total Secs: 3600" || fail "entry total"
[ "$(stat -c %s "$DEST/logs.prm")" = 73 ] || fail "LOGS.PRM should hold one record"
[ -e "$DEST/logs.tmp" ] && fail "LOGS.TMP left after LOG-OFF"
[ -e "$SUITE/logs.prm" ] && fail "the log went into the start directory"
# TALLYSUM of the installed suite totals that log.
report=$(cd "$SUITE" && TALLIX_DRIVES="C=$ROOT" "$DEST/tallysum" report) || fail "tallysum report"
grep -qF "Tom     | Games   | 05 Mar 90 | Total  1: 0: 0" <<<"$report" || fail "report: $report"
grep -qF "TOTAL:  Hours: 1  Minutes: 0  Seconds: 0" <<<"$report" || fail "total: $report"

# Installed again: the configuration kept on "Y", the log never touched.
before=$(digest "$DEST")
start_pane "$DRIVES" -- "'$BIN/install'" "'C:\\TALLIX'"
wait_for "Is this correct? Y/N"
keys y
wait_for "UPGRADE of Previous Version"
shows "Do you want to SAVE your copy of LOGS.CNF?" || fail "upgrade question"
keys y
wait_for "Run TALLIX or LOG-IN as you did before"
keys Enter
wait_for "[exit 0]"
[ "$(digest "$DEST")" = "$before" ] || fail "the configuration or the log changed"

# A typed path, its backslash dropped; ESC leaves with the message on the
# title row and the shell below it.
start_pane "$DRIVES" -- "'$BIN/install'"
wait_for "You did not enter a drive or path."
wait_for "Enter a Drive and Path"
raw 'C:\OTHER\'
keys Enter
wait_for "DRIVE/PATH: C:\\OTHER"
shows "DRIVE/PATH: C:\\OTHER\\" && fail "the final backslash stayed"
keys Escape
wait_for "[exit 0]"
screen_text | head -1 | grep -qF "Install aborted" || fail "abort message on the title row"
screen_text | sed -n 2p | grep -qF "[exit 0]" || fail "the shell goes on below the message"
[ -e "$ROOT/OTHER" ] && fail "ESC created the directory"

# A copy held back to 4 MB a second: the big file's line stands while it is
# copied, with how far it is at its end, and the question before it is gone.
mkdir -p "$ROOT/SRC"
cp "$BIN/install" "$ROOT/SRC/"
head -c 16000000 /dev/urandom >"$ROOT/SRC/BIG"
start_pane "TALLIX_COPY_PACE=4000000" -- "'$ROOT/SRC/install'" "'C:\\PACED'"
wait_for "Is this correct? Y/N"
keys y
wait_for "Created?"
keys y
wait_for "Copying BIG to C:\\PACED\\BIG"
shows "Created?" && fail "the question stayed during the copy"
part_way() { screen_text | grep -qE 'C:\\PACED\\BIG +[0-9]{1,2}%'; }
wait_until 10 part_way || fail "no progress on the big file's line"
wait_for "All files are successfully copied to C:\\PACED" 20
keys Enter
wait_for "[exit 0]"
cmp -s "$ROOT/SRC/BIG" "$ROOT/PACED/BIG" || fail "the big file differs"

# SIGINT during that copy over an earlier one ends INSTALL by the signal:
# the big file's old copy stays, the file copied before it is whole, and no
# half-written file is left.
echo "the old copy" >"$ROOT/PACED/BIG"
rm "$ROOT/PACED/install"
echo "copied first" >"$ROOT/SRC/A.TXT"
start_pane "TALLIX_COPY_PACE=4000000" -- "'$ROOT/SRC/install'" "'C:\\PACED'"
wait_for "Is this correct? Y/N"
keys y
wait_until 10 part_way || fail "no progress on the big file's line"
kill -INT "$(pgrep -P "$(pane_flag pane_pid)" -x install)"
wait_for "[exit 130]"
[ "$(cat "$ROOT/PACED/BIG")" = "the old copy" ] || fail "SIGINT changed the old copy"
[ "$(cat "$ROOT/PACED/A.TXT")" = "copied first" ] || fail "the file before it is not whole"
[ "$(ls -A "$ROOT/PACED" | tr '\n' ' ')" = "A.TXT BIG " ] ||
  fail "files left: $(ls -A "$ROOT/PACED")"
exit 0
