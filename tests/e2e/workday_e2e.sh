#!/usr/bin/env bash
# A working day in a real terminal: log on, log off, the permanent log.
BIN="$1"
source "$(dirname "$0")/lib.sh"

"$BIN/tallycfg" "$SUITE/LOGS.CNF" --name Tom --name Ann --use Games --use Budget >/dev/null
records() { [ -e "$SUITE/logs.prm" ] && echo $(( $(stat -c %s "$SUITE/logs.prm") / 73 )) || echo 0; }
# log_on_at CLOCK: LOG-IN accepts the first name and use.
log_on_at() {
  start_pane "TALLIX_CLOCK=\"$1\"" -- ./log-in
  wait_for "USE ARROWS TO PICK CHOICES"
  keys F10
  wait_for "[exit 0]"
}

# Log on at nine, off at half past five: one record with both stamps, and the
# total still readable after LOG-OFF has ended.
log_on_at "1990-03-05 09:00:00"
start_pane 'TALLIX_CLOCK="1990-03-05 17:30:00"' -- ./log-off
wait_for "[exit 0]"
screen_text | grep -qF "*** Total Secs: 30600" || fail "entry total after LOG-OFF ended"
screen_text | grep -qF " Hours: 8     Minutes: 30    Seconds: 0" || fail "hours line"
[ -e "$SUITE/logs.tmp" ] && fail "LOGS.TMP left after LOG-OFF"
[ "$(records)" = 1 ] || fail "LOGS.PRM should hold 1 record"
stamps=$(od -An -v -tx1 -j9 -N14 "$SUITE/logs.prm" | tr -d ' \n')
[ "$stamps" = 0503c6070900000503c607111e00 ] || fail "stamps $stamps"

# In a terminal too small LOG-OFF waits before it does anything, so that the
# person sees the total of what it moves.
log_on_at "1990-03-05 18:00:00"
PANE_SIZE=60x20 start_pane 'TALLIX_CLOCK="1990-03-05 18:30:00"' -- ./log-off
wait_for "80 x 25"
sleep 0.5
[ -e "$SUITE/logs.tmp" ] || fail "LOG-OFF went on in a terminal too small"
t resize-window -t e2e -x 80 -y 25
wait_for "[exit 0]"
screen_text | grep -qF "*** Total Secs: 1800" || fail "total after the terminal grew"
[ "$(records)" = 2 ] || fail "LOGS.PRM should hold 2 records"

# Next morning somebody forgot to log off: LOG-IN finds the open entry, runs
# LOG-OFF as its child on "Y", then shows its own pick screen.
start_pane 'TALLIX_CLOCK="1990-03-06 08:00:00"' -- ./log-in
wait_for "USE ARROWS TO PICK CHOICES"
keys Right
wait_until 5 shows_colours '44mAnn' || fail "Right"
keys F10
wait_for "[exit 0]"
start_pane 'TALLIX_CLOCK="1990-03-06 09:15:00"' -- ./log-in
wait_for "logged on"
screen_text | grep -qF "Last: Mar 6, 1990 AT 08:00:00" || fail "who is logged on"
keys y
wait_for "USE ARROWS TO PICK CHOICES"
[ "$(records)" = 3 ] || fail "LOG-OFF as child should append"
[ -e "$SUITE/logs.tmp" ] && fail "LOGS.TMP left after the child LOG-OFF"
keys Escape
wait_for "[exit 0]"

# Two terminals log off the same entry at once: neither holds the other at
# its clock question, the first to answer records the entry, the second says
# that it was closed elsewhere, and the entry is appended once.
log_on_at "1990-03-06 10:00:00"
start_pane 'TALLIX_CLOCK="1990-03-07 11:00:00"' -- ./log-off
wait_for "DATE LATER"
start_second_pane other 'TALLIX_CLOCK="1990-03-07 11:00:00"' -- ./log-off
PANE=other wait_for "DATE LATER"
keys n
wait_for "[exit 0]"
screen_text | grep -qF "*** Total Secs: 90000" || fail "the first shows the total"
PANE=other keys n
PANE=other wait_for "[exit 0]"
PANE=other wait_for "the entry was closed elsewhere, nothing appended"
PANE=other screen_text | grep -qF "Total Secs" && fail "the second shows a total it did not record"
[ "$(records)" = 4 ] || fail "two LOG-OFF runs gave $(records) records, not 4"
exit 0
