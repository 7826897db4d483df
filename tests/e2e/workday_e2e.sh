#!/usr/bin/env bash
# A working day in a real terminal: log on, log off, the permanent log.
BIN="$1"
source "$(dirname "$0")/lib.sh"

"$BIN/tallycfg" "$SUITE/LOGS.CNF" --name Tom --name Ann --use Games --use Budget >/dev/null
records() { [ -e "$SUITE/logs.prm" ] && echo $(( $(stat -c %s "$SUITE/logs.prm") / 73 )) || echo 0; }

# Log on at nine, off at half past five: one record with both stamps, and the
# total still readable after LOG-OFF has ended.
start_pane 'TALLIX_CLOCK="1990-03-05 09:00:00"' -- ./log-in
wait_for "USE ARROWS TO PICK CHOICES"
keys F10
wait_for "[exit 0]"
start_pane 'TALLIX_CLOCK="1990-03-05 17:30:00"' -- ./log-off
wait_for "[exit 0]"
screen_text | grep -qF "*** Total Secs: 30600" || fail "entry total after LOG-OFF ended"
screen_text | grep -qF " Hours: 8     Minutes: 30    Seconds: 0" || fail "hours line"
[ -e "$SUITE/logs.tmp" ] && fail "LOGS.TMP left after LOG-OFF"
[ "$(records)" = 1 ] || fail "LOGS.PRM should hold 1 record"
stamps=$(od -An -v -tx1 -j9 -N14 "$SUITE/logs.prm" | tr -d ' \n')
[ "$stamps" = 0503c6070900000503c607111e00 ] || fail "stamps $stamps"

# Next morning somebody forgot to log off: LOG-IN finds the open entry, runs
# LOG-OFF as its child on "Y", then shows its own pick screen.
start_pane 'TALLIX_CLOCK="1990-03-06 08:00:00"' -- ./log-in
wait_for "USE ARROWS TO PICK CHOICES"
keys Right
sleep 0.2
keys F10
wait_for "[exit 0]"
start_pane 'TALLIX_CLOCK="1990-03-06 09:15:00"' -- ./log-in
wait_for "logged on"
screen_text | grep -qF "Last: Mar 6, 1990 AT 08:00:00" || fail "who is logged on"
keys y
wait_for "USE ARROWS TO PICK CHOICES"
[ "$(records)" = 2 ] || fail "LOG-OFF as child should append"
[ -e "$SUITE/logs.tmp" ] && fail "LOGS.TMP left after the child LOG-OFF"
keys Escape
wait_for "[exit 0]"

# Two terminals log off the same entry at once: it is appended once, and the
# second finds no open entry.
start_pane 'TALLIX_CLOCK="1990-03-06 10:00:00"' -- ./log-in
wait_for "USE ARROWS TO PICK CHOICES"
keys F10
wait_for "[exit 0]"
start_pane 'TALLIX_CLOCK="1990-03-06 11:00:00"' -- ./log-off
start_second_pane other 'TALLIX_CLOCK="1990-03-06 11:00:00"' -- ./log-off
for pane in e2e other; do
  for i in $(seq 100); do
    s=$(PANE=$pane screen_text)
    if grep -qF "[exit 0]" <<<"$s"; then break; fi
    if grep -qF "File Not found" <<<"$s"; then PANE=$pane keys X; fi
    sleep 0.1
  done
  grep -qF "[exit 0]" <<<"$(PANE=$pane screen_text)" || PANE=$pane fail "pane $pane did not end"
done
[ "$(records)" = 3 ] || fail "two LOG-OFF runs gave $(records) records, not 3"
echo "workday e2e: 3 passed, 0 failed"
