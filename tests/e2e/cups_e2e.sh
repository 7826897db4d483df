#!/usr/bin/env bash
# Printing through a real print spooler: a private cupsd whose default queue
# writes to a file. The entry total arrives byte for byte, and every state of
# the queue (rejecting jobs, stopped for paper, a printer's own media-empty, a
# stalled scheduler) shows its printer dialog within a few seconds.
BIN="$1"
source "$(dirname "$0")/lib.sh"

CUPS="$ROOT/cups"
PRINTED="$CUPS/printed"
CUPSD_PID=
stop_cupsd() {
  if [ -n "$CUPSD_PID" ]; then
    kill -CONT "$CUPSD_PID" 2>/dev/null || true
    kill "$CUPSD_PID" 2>/dev/null || true
    wait "$CUPSD_PID" 2>/dev/null || true
    CUPSD_PID=
  fi
}
trap 'stop_cupsd; cleanup' EXIT

# 77: CTest's skipped (SKIP_RETURN_CODE in tests/CMakeLists.txt).
skip() {
  echo "SKIP: $* (the spooler test needs a private cupsd)"
  exit 77
}
PATH=$PATH:/usr/sbin  # cupsd and lpadmin, for a caller without it
command -v cupsd >/dev/null && command -v lpadmin >/dev/null || skip "cupsd or lpadmin missing"
[ -x /usr/lib/cups/filter/gziptoany ] || skip "no gziptoany filter (cups-core-drivers)"

# The filters run as the spooler's own user: they must reach the spool.
chmod 755 "$ROOT"
mkdir -p "$CUPS"/{conf,spool,cache,state,log}
export CUPS_SERVER="$CUPS/cups.sock"
cat >"$CUPS/conf/cupsd.conf" <<EOF
Listen $CUPS_SERVER
Browsing No
WebInterface No
LogLevel warn
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
cat >"$CUPS/conf/cups-files.conf" <<EOF
FileDevice Yes
ServerRoot $CUPS/conf
RequestRoot $CUPS/spool
CacheDir $CUPS/cache
StateDir $CUPS/state
TempDir $CUPS/spool
AccessLog $CUPS/log/access_log
ErrorLog $CUPS/log/error_log
PageLog $CUPS/log/page_log
EOF
# A printer that takes the bytes as they come.
cat >"$CUPS/pass.ppd" <<'EOF'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "PASS.PPD"
*Manufacturer: "TALLIX"
*Product: "(Pass-through)"
*ModelName: "Pass-through"
*ShortNickName: "Pass-through"
*NickName: "Pass-through"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "text/plain 0 gziptoany"
*cupsFilter: "application/octet-stream 0 gziptoany"
*OpenUI *PageSize: PickOne
*DefaultPageSize: Letter
*PageSize Letter: ""
*CloseUI: *PageSize
*DefaultImageableArea: Letter
*ImageableArea Letter: "0 0 612 792"
*DefaultPaperDimension: Letter
*PaperDimension Letter: "612 792"
EOF

cupsd -f -c "$CUPS/conf/cupsd.conf" -s "$CUPS/conf/cups-files.conf" 2>"$CUPS/log/stderr" &
CUPSD_PID=$!
cupsd_up() { kill -0 "$CUPSD_PID" 2>/dev/null && [ -S "$CUPS_SERVER" ]; }
cupsd_gone() { ! kill -0 "$CUPSD_PID" 2>/dev/null; }
wait_until 10 eval 'cupsd_up || cupsd_gone' || true
cupsd_up || {
  cupsd_gone && CUPSD_PID=
  skip "cupsd did not start: $(tail -1 "$CUPS/log/stderr") $(tail -1 "$CUPS/log/error_log" 2>/dev/null)"
}
wait_until 10 lpstat -r >/dev/null 2>&1 || skip "cupsd does not answer"
lpadmin -p tallix -E -v "file://$PRINTED" -P "$CUPS/pass.ppd" 2>/dev/null || skip "lpadmin failed"
lpadmin -d tallix
unset LPDEST PRINTER

"$BIN/tallycfg" "$SUITE/LOGS.CNF" --name Tom --use Games >/dev/null
records() { [ -e "$SUITE/logs.prm" ] && echo $(($(stat -c %s "$SUITE/logs.prm") / 73)) || echo 0; }
log_on_at() {
  start_pane "TALLIX_CLOCK=\"$1\"" -- ./log-in
  wait_for "USE ARROWS TO PICK CHOICES"
  keys F10
  wait_for "[exit 0]"
}
# log_off_printing CLOCK [ENV...]: LOG-OFF with its print switch.
log_off_printing() {
  local clock="$1"
  shift
  start_pane "TALLIX_CLOCK=\"$clock\"" "CUPS_SERVER='$CUPS_SERVER'" "$@" -- ./log-off p
}
# total_bytes DAY SECONDS HOURS MINUTES STOP: the entry total on paper of Tom
# at Games from 09:00 on that day of March 1990, with the comment COMMENT
# (code page 437 bytes as printf %b escapes).
total_bytes() {
  printf ' TOTAL TIME FOR: Tom        Use: Games   \r\n %b\r\n*** Total Secs: %s\r\n' "${COMMENT:-}" "$2"
  printf ' Hours: %s     Minutes: %s    Seconds: 0\r\n' "$3" "$4"
  printf ' ON:  Mar %s,1990  09:00:00\r\nOFF:  Mar %s,1990  %s\r\n' "$1" "$1" "$5"
}
printed_is() { [ -e "$PRINTED" ] && cmp -s "$PRINTED" "$1"; }
dialog_says() {
  wait_for "A Printer error has occured" 8
  screen_text | grep -qF "$1" || fail "dialog without '$1'"
}

# A ready queue: the entry total arrives as LOG-OFF printed it, its comment
# in code page 437.
start_pane 'TALLIX_CLOCK="1990-03-05 09:00:00"' -- ./log-in
wait_for "USE ARROWS TO PICK CHOICES"
keys Enter
wait_until 5 cursor_row_is 11 || fail "Return did not move to the uses"
keys Enter
wait_until 5 cursor_row_is 15 || fail "Return did not move to the comment"
raw 'Müller ░ café'
wait_for 'Müller ░ café'
keys Enter
wait_until 5 cursor_row_is 8 || fail "Return did not take the comment"
keys F10
wait_for "[exit 0]"
log_off_printing "1990-03-05 17:30:00"
wait_for "[exit 0]"
COMMENT='M\0201ller \0260 caf\0202' total_bytes 5 30600 8 30 17:30:00 >"$ROOT/expected"
wait_until 10 printed_is "$ROOT/expected" || fail "printed: $(od -c "$PRINTED" 2>&1 | head)"
[ "$(records)" = 1 ] || fail "the printed entry is not in the log"

# Jobs refused: the queue looks enabled and idle to lpstat, but the dialog
# says the printer is off line; "X" logs off without printing.
cupsreject tallix
rm -f "$PRINTED"
log_on_at "1990-03-06 09:00:00"
log_off_printing "1990-03-06 10:00:00"
dialog_says "Printer is OFF LINE"
keys X
wait_for "[exit 0]"
[ "$(records)" = 2 ] || fail "giving up the print lost the entry"
[ -e "$SUITE/logs.tmp" ] && fail "LOGS.TMP left after giving up the print"
[ -e "$PRINTED" ] && fail "a rejecting queue printed"
cupsaccept tallix

# A queue stopped for paper, then enabled again: a key prints.
cupsdisable -r "Out of paper" tallix
log_on_at "1990-03-07 09:00:00"
log_off_printing "1990-03-07 11:00:00"
dialog_says "Paper is OUT"
cupsenable tallix
keys Space
wait_for "[exit 0]"
total_bytes 7 7200 2 0 11:00:00 >"$ROOT/expected"
wait_until 10 printed_is "$ROOT/expected" || fail "print after the paper came back"

# A stopped queue without a word of paper is off line; the printer's own
# media-empty leaves the queue enabled and still means paper.
cupsdisable tallix
log_on_at "1990-03-08 09:00:00"
log_off_printing "1990-03-08 12:00:00"
dialog_says "Printer is OFF LINE"
cupsenable tallix
lpadmin -p tallix -o printer-state-reasons=media-empty-error
keys Space
wait_until 8 shows "Paper is OUT" || fail "media-empty read as ready"
lpadmin -p tallix -o printer-state-reasons=none
keys Space
wait_for "[exit 0]"
total_bytes 8 10800 3 0 12:00:00 >"$ROOT/expected"
wait_until 10 printed_is "$ROOT/expected" || fail "print after media-empty cleared"

# A stalled scheduler: the question ends within its bound and the dialog
# shows; once cupsd runs again a key prints.
kill -STOP "$CUPSD_PID"
log_on_at "1990-03-09 09:00:00"
log_off_printing "1990-03-09 13:00:00"
dialog_says "Printer is OFF LINE"
kill -CONT "$CUPSD_PID"
keys Space
wait_for "[exit 0]"
total_bytes 9 14400 4 0 13:00:00 >"$ROOT/expected"
wait_until 10 printed_is "$ROOT/expected" || fail "print after the scheduler went on"

# A job refused although the printer reads ready (its status given by the
# setting): the printer dialog, never a disk error; once the queue takes
# jobs again a key prints.
cupsreject tallix
log_on_at "1990-03-10 09:00:00"
log_off_printing "1990-03-10 14:00:00" TALLIX_PRINTER_STATUS=144
dialog_says "Printer is OFF LINE"
cupsaccept tallix
keys Space
wait_for "[exit 0]"
total_bytes 10 18000 5 0 14:00:00 >"$ROOT/expected"
wait_until 10 printed_is "$ROOT/expected" || fail "print after the queue took jobs again"
[ "$(records)" = 6 ] || fail "LOGS.PRM should hold 6 records, not $(records)"

# A default destination that the scheduler does not know is off line too.
rm -f "$PRINTED"
log_on_at "1990-03-11 09:00:00"
log_off_printing "1990-03-11 10:00:00" LPDEST=no-such-queue
dialog_says "Printer is OFF LINE"
keys X
wait_for "[exit 0]"
[ -e "$PRINTED" ] && fail "a job went to another queue than the one named"
[ "$(records)" = 7 ] || fail "LOGS.PRM should hold 7 records, not $(records)"

# A TALLYSUM report through the menus to the printer: the bytes of
# `tallysum report`, except that on paper the whole comment follows a bare
# "|" (the comments here are short); a rejecting queue gives TALLYSUM's
# printer dialog.
cp "$BIN/tallysum" "$SUITE/"
HIGHLIGHT='44m'
menu_shows_item() { wait_until 5 shows_colours "${HIGHLIGHT}$1" || fail "highlighted: $1"; }
print_from_menus() {
  keys M-p
  menu_shows_item "Screen"
  keys Down
  menu_shows_item "Printer"
  keys Enter
}
rm -f "$PRINTED"
start_pane 'TALLIX_CLOCK="1990-03-12 09:00:00"' "CUPS_SERVER='$CUPS_SERVER'" -- ./tallysum
wait_for "Print Totals"
print_from_menus
wait_for "Press any key to continue"
keys x
wait_for "Print Totals"
(cd "$SUITE" && env TALLIX_DRIVES="C=$ROOT" TALLIX_CLOCK="1990-03-12 09:00:00" \
  ./tallysum report >"$ROOT/report") || fail "tallysum report"
grep -q "TOTAL:" "$ROOT/report" || fail "no TOTAL line in the report"
sed 's/^\(.*\) | /\1|/' "$ROOT/report" >"$ROOT/expected"  # the last " | " only
wait_until 10 printed_is "$ROOT/expected" || fail "the printed report: $(od -c "$PRINTED" 2>&1 | head)"

cupsreject tallix
print_from_menus
dialog_says "Printer is OFF LINE"
keys X
wait_for "Print Totals"
keys Escape
wait_for "[exit 0]"

# The queue refuses the job although the printer reads ready: the printer
# dialog, not a file error; a key once the queue takes jobs prints it.
rm -f "$PRINTED"
start_pane 'TALLIX_CLOCK="1990-03-12 09:00:00"' "CUPS_SERVER='$CUPS_SERVER'" \
  TALLIX_PRINTER_STATUS=144 -- ./tallysum
wait_for "Print Totals"
print_from_menus
dialog_says "Printer is OFF LINE"
shows "A file error" && fail "a refused report shown as a file error"
cupsaccept tallix
keys Space
wait_for "Press any key to continue"
keys x
wait_for "Print Totals"
wait_until 10 printed_is "$ROOT/expected" || fail "the report printed after the refusal"
keys Escape
wait_for "[exit 0]"

stop_cupsd
exit 0
