#!/usr/bin/env bash
# The ledger in real terminals: a LOG-OFF that LOG-IN starts and that fails
# leaves its screen standing until a key, and LOG-IN then offers it again; a
# LOG-OFF waiting at its clock question holds no LOG-IN in another terminal.
BIN="$1"
source "$(dirname "$0")/lib.sh"

"$BIN/tallycfg" "$SUITE/LOGS.CNF" --name Tom --use Games >/dev/null
start_pane 'TALLIX_CLOCK="1990-03-05 09:00:00"' -- ./log-in
wait_for "USE ARROWS TO PICK CHOICES"
keys F10
wait_for "[exit 0]"
open_entry=$(hex "$SUITE/logs.tmp")

# LOGS.PRM cannot be written: LOG-OFF ends with its error.
mkdir "$SUITE/logs.prm"
start_pane 'TALLIX_CLOCK="1990-03-05 10:00:00"' -- ./log-in
wait_for "logged on"
keys y
wait_for "Press a key for LOG-IN"
shows "Error 5: Access denied (LOGS.PRM)" || fail "LOG-OFF's error under its screen"
shows "LOGOFF:   Ver 1.2a" || fail "LOG-OFF's screen stands"
sleep 0.5
shows "Press a key for LOG-IN" || fail "LOG-IN took its screen back without a key"
keys Space
wait_for "Do you want to LOG-OFF first?"
shows "Error 5" && fail "LOG-IN's screen is back"
keys Enter
wait_for "[exit 0]"
# The entry keeps its log-off stamp (bytes 16 to 22: Mar 5 1990 10:00:00)
# and nothing else of it changed.
stamped="${open_entry:0:32}0503c6070a0000${open_entry:46}"
[ "$(hex "$SUITE/logs.tmp")" = "$stamped" ] || fail "the open entry is not the stamped one"

# Space again: LOG-OFF runs under LOG-IN and the log-on goes on at once.
rmdir "$SUITE/logs.prm"
start_pane 'TALLIX_CLOCK="1990-03-05 10:00:00"' -- ./log-in
wait_for "logged on"
keys y
wait_for "USE ARROWS TO PICK CHOICES"
shows "Press a key for LOG-IN" && fail "a LOG-OFF that worked is waited for"
keys Escape
wait_for "[exit 0]"
[ "$(hex "$SUITE/logs.prm")" = "$stamped" ] || fail "the entry was not appended with its stamp"

start_pane 'TALLIX_CLOCK="1990-03-05 09:00:00"' -- ./log-in
wait_for "USE ARROWS TO PICK CHOICES"
keys F10
wait_for "[exit 0]"
start_pane 'TALLIX_CLOCK="1990-03-06 09:30:00"' -- ./log-off
wait_for "DATE LATER"
start_second_pane other 'TALLIX_CLOCK="1990-03-06 09:31:00"' -- ./log-in
PANE=other wait_for "Do you want to LOG-OFF first?"
PANE=other shows "Waiting for another terminal" && fail "LOG-IN waits for LOG-OFF's question"
PANE=other keys Enter
PANE=other wait_for "[exit 0]"
keys n
wait_for "[exit 0]"
shows "*** Total Secs: 88200" || fail "the total after the other terminal's visit"
[ "$(stat -c %s "$SUITE/logs.prm")" = 146 ] || fail "the second entry was not appended"
exit 0
