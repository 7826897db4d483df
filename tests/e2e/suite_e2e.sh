#!/usr/bin/env bash
# The whole suite as a new user meets it, in a real terminal: INSTALL into a
# new directory, a week of log-ons and log-offs through the session script
# across a month end (a fixed clock moved between runs), a TALLYSUM report
# through the menus equal to `tallysum report`, a summary by use, and a DIF
# export that a spreadsheet (gnumeric's ssconvert) opens.
BIN="$1"
source "$(dirname "$0")/lib.sh"

for program in install log-in log-off tallysum tallycfg tallix; do
  [ -x "$BIN/$program" ] || fail "$program is not built"
done
command -v ssconvert >/dev/null || fail "ssconvert (gnumeric) is missing: tools/install-deps installs it"

# The distribution: the programs and a configuration, as they come.
DIST="$ROOT/DIST"
TARGET="$ROOT/TALLIX"
mkdir "$DIST"
for program in install log-in log-off tallysum tallycfg tallix; do cp "$BIN/$program" "$DIST/"; done
"$BIN/tallycfg" "$DIST/LOGS.CNF" --name Ann --name Bob --use Budget --use Games \
  --desktop '1:echo budget >>desk.log' >/dev/null

# INSTALL, asking for the destination, which it creates.
SUITE="$DIST"
start_pane 'TALLIX_CLOCK="2026-11-26 08:00:00"' -- ./install
wait_for "Enter a Drive and Path"
raw 'C:\TALLIX'
keys Enter
wait_for "Is this correct? Y/N"
shows 'DRIVE/PATH: C:\TALLIX' || fail "the destination confirmed"
keys y
wait_for 'Do you want C:\TALLIX Created?'
keys y
wait_for "Press any key to continue"
shows 'All files are successfully copied to C:\TALLIX' || fail "INSTALL's last word"
keys x
wait_for "[exit 0]"
for file in "$DIST"/*; do
  cmp -s "$file" "$TARGET/$(basename "$file")" || fail "$(basename "$file") not installed whole"
done

# A week from the installed suite, each log-on through the session script.
SUITE="$TARGET"
# log_on CLOCK NAME USE: Right steps to the second name or use.
HIGHLIGHT='44m'  # the blue background of the highlighted choice
log_on() {
  start_pane "TALLIX_CLOCK=\"$1\"" -- ./tallix
  wait_for "USE ARROWS TO PICK CHOICES"
  if [ "$2" = Bob ]; then
    keys Right
    wait_until 5 shows_colours "${HIGHLIGHT}Bob" || fail "Right to Bob"
  fi
  keys Enter
  wait_until 5 cursor_row_is 11 || fail "Return did not move to the uses"
  if [ "$3" = Games ]; then
    keys Right
    wait_until 5 shows_colours "${HIGHLIGHT}Games" || fail "Right to Games"
  fi
  keys F10
  wait_for "[exit 0]"
  [ -e "$SUITE/logs.tmp" ] || fail "no open entry after the log-on at $1"
}
# log_off CLOCK [TOTAL_SECONDS]
log_off() {
  start_pane "TALLIX_CLOCK=\"$1\"" -- ./log-off
  if [ "${3:-}" = later ]; then
    wait_for "DATE LATER"
    keys n
  fi
  wait_for "[exit 0]"
  shows "*** Total Secs: $2" || fail "entry total at $1"
  [ -e "$SUITE/logs.tmp" ] && fail "still logged on after $1"
  return 0
}
log_on "2026-11-26 09:00:00" Ann Budget
log_off "2026-11-26 12:30:00" 12600
log_on "2026-11-27 13:00:00" Bob Games
log_off "2026-11-27 15:00:00" 7200
log_on "2026-11-30 20:00:00" Ann Games # into December
log_off "2026-12-01 01:30:00" 19800 later
log_on "2026-12-01 09:00:00" Bob Budget
log_off "2026-12-01 17:00:00" 28800
log_on "2026-12-02 10:00:00" Ann Budget
log_off "2026-12-02 11:15:00" 4500
records=$(($(stat -c %s "$SUITE/logs.prm") / 73))
[ "$records" = 5 ] || fail "LOGS.PRM holds $records entries, not 5"
printf 'budget\nbudget\nbudget\n' >"$ROOT/expected"
cmp -s "$SUITE/desk.log" "$ROOT/expected" || fail "Budget's desktop commands: $(cat "$SUITE/desk.log")"

# TALLYSUM through its menus: the Long report to a file and a DIF export,
# each equal to what the batch command line writes.
menu_shows_item() { wait_until 5 shows_colours "${HIGHLIGHT}$1" || fail "highlighted: $1"; }
CLOCK='TALLIX_CLOCK="2026-12-02 18:00:00"'
start_pane "$CLOCK" -- ./tallysum
wait_for "Print Totals"
keys M-p
menu_shows_item "Screen"
keys Down Down Down Down
menu_shows_item "Long Output"
keys Enter
keys M-p
menu_shows_item "Screen"
keys Down Down
menu_shows_item "File"
keys Enter
wait_for "Enter a file name"
raw 'WEEK.TXT'
keys Enter
wait_for "Press any key to continue"
shows "entries written to C:\\TALLIX\\WEEK.TXT" || fail "no word of the file written"
keys x
wait_for "Print Totals"
keys M-p
menu_shows_item "Screen"
keys Down Down Down Down Down
menu_shows_item "DIF Output"
keys Enter
wait_for "Enter a file name"
raw 'WEEK.DIF'
keys Enter
wait_until 10 test -s "$SUITE/WEEK.DIF" || fail "no DIF file"
wait_for "entries written to C:\\TALLIX\\WEEK.DIF"
keys x
wait_for "Print Totals"
keys Escape
wait_for "[exit 0]"

batch() { (cd "$SUITE" && env TALLIX_DRIVES="C=$ROOT" TALLIX_CLOCK="2026-12-02 18:00:00" ./tallysum "$@"); }
batch report --format long >"$ROOT/batch.txt" || fail "tallysum report"
cmp -s "$SUITE/WEEK.TXT" "$ROOT/batch.txt" || fail "menu report differs: $(diff "$SUITE/WEEK.TXT" "$ROOT/batch.txt" | head)"
for who in Ann Bob; do
  grep -qi "$who" "$SUITE/WEEK.TXT" || fail "$who is not in the report"
done
batch report --format dif >"$ROOT/batch.dif" || fail "tallysum report --format dif"
cmp -s "$SUITE/WEEK.DIF" "$ROOT/batch.dif" || fail "menu DIF export differs from the batch one"

# The spreadsheet reads the export: a row per entry, its hours and minutes.
ssconvert "$SUITE/WEEK.DIF" "$ROOT/week.csv" >/dev/null 2>&1 || fail "ssconvert cannot read the DIF"
cat >"$ROOT/expected" <<'EOF'
"Ann     ","Budget  ",2026/11/26,3,30,0,
"Bob     ","Games   ",2026/11/27,2,0,0,
"Ann     ","Games   ",2026/11/30,5,30,0,
"Bob     ","Budget  ",2026/12/01,8,0,0,
"Ann     ","Budget  ",2026/12/02,1,15,0,
EOF
tail -n +2 "$ROOT/week.csv" | cmp -s - "$ROOT/expected" || fail "the spreadsheet's rows: $(cat "$ROOT/week.csv")"

# The month's bill by use: the entry that ran past midnight on the last of
# November belongs to November, where it began.
batch summary --by use --from 2026-11-01 --to 2026-11-30 >"$ROOT/november.txt" ||
  fail "tallysum summary"
grep -Eq '^BUDGET +1 +3:30:00 +3\.50 ' "$ROOT/november.txt" || fail "November's Budget: $(cat "$ROOT/november.txt")"
grep -Eq '^GAMES +2 +7:30:00 +7\.50 ' "$ROOT/november.txt" || fail "November's Games: $(cat "$ROOT/november.txt")"
grep -Eq '^TOTAL +3 +11:00:00 +11\.00 ' "$ROOT/november.txt" || fail "November's total: $(cat "$ROOT/november.txt")"
batch summary --by use --from 2026-12-01 --to 2026-12-31 >"$ROOT/december.txt"
grep -Eq '^BUDGET +2 +9:15:00 +9\.25 ' "$ROOT/december.txt" || fail "December's Budget: $(cat "$ROOT/december.txt")"
grep -q '^GAMES' "$ROOT/december.txt" && fail "the night of November 30 billed in December too"
exit 0
