#!/usr/bin/env bash
# The DIF and CSV files in the two spreadsheets Debian ships: LibreOffice Calc
# (headless, a profile of its own per run so that parallel runs never meet)
# and gnumeric's ssconvert each turn them into CSV, whose cells are compared
# with the log's entries. The DIF written by the menus is the one of
# tallysum report, byte for byte.
BIN="$1"
source "$(dirname "$0")/lib.sh"
cp "$BIN/tallysum" "$SUITE/"
export LC_ALL=C.UTF-8

byte() { printf "\\x$(printf %02x "$1")"; }
# bytes TEXT: TEXT in printf's form (\x81 for a code page 437 byte).
bytes() { printf "$1"; }
# counted TEXT CAPACITY: a length byte, TEXT, zeros after it up to CAPACITY.
counted() {
  local n
  n=$(printf '%s' "$1" | wc -c)
  byte "$n"; printf '%s' "$1"; head -c $(($2 - n)) /dev/zero
}
stamp() { byte "$1"; byte "$2"; byte $(($3 & 255)); byte $(($3 >> 8)); byte "$4"; byte "$5"; byte "$6"; }
# record NAME USE DAY MINUTES COMMENT: on DAY March 2026 from 9:00 for an
# hour and MINUTES; names and uses padded to 8, as LOG-IN stores them.
record() {
  counted "$(LC_ALL=C printf '%-8s' "$(bytes "$1")")" 8
  stamp "$3" 3 2026 9 0 0
  stamp "$3" 3 2026 10 "$4" 0
  counted "$(LC_ALL=C printf '%-8s' "$(bytes "$2")")" 8
  counted "$(bytes "$5")" 40
}
{
  record 'Ann' 'LETTERS' 2 1 'say "hi", then go'
  record 'M\x81ller' 'CAF\x90' 3 2 'caf\x82 f\x81r J\x94rg, \x8Erger'
  record 'ABCDEFGH' 'BUDGET' 4 3 ''
  record 'Bob' 'BUDGET' 5 4 '"quoted"'
  record 'Bob' 'BUDGET' 6 5 '"'
  record 'Bob' 'BUDGET' 7 6 'x""y'
  record 'Bob' 'BUDGET' 8 7 '=1+2'
} | LC_ALL=C cat >"$SUITE/LOGS.PRM"
[ "$(stat -c %s "$SUITE/LOGS.PRM")" = $((7 * 73)) ] || fail "the log should hold 7 records"

# The cells of the entries (name, use, date, hours, minutes, seconds,
# comment), then the two known limits of the readers, each as it reads them.
entries() {
  cat <<'CELLS'
Ann     |LETTERS |02 Mar 26 |1|1|0|say "hi", then go
Müller  |CAFÉ    |03 Mar 26 |1|2|0|café für Jörg, Ärger
ABCDEFGH|BUDGET  |04 Mar 26 |1|3|0|
Bob     |BUDGET  |05 Mar 26 |1|4|0|"quoted"
Bob     |BUDGET  |06 Mar 26 |1|5|0|"
CELLS
}
libreoffice_cells() {
  echo 'Name|Use|Date|   Hr|   Mi|   Se|  Comment'
  entries
  echo 'Bob     |BUDGET  |07 Mar 26 |1|6|0|x"y'   # two quotes in a row read as one
  echo 'Bob     |BUDGET  |08 Mar 26 |1|7|0|=1+2'  # kept as text
}
# gnumeric reads the date as a date and drops a text that begins with =.
gnumeric_cells() {
  echo 'Name|Use|Date|   Hr|   Mi|   Se|  Comment'
  entries | sed -E 's/\|0([2-6]) Mar 26 \|/|2026\/03\/0\1|/'
  echo 'Bob     |BUDGET  |2026/03/07|1|6|0|x""y'
  echo 'Bob     |BUDGET  |2026/03/08|1|7|0|'
}

# cells CSV: the rows of a CSV file (UTF-8) as cells separated by |.
cells() {
  python3 - "$1" <<'PY'
import csv, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    for row in csv.reader(f):
        print('|'.join(row))
PY
}
same_cells() {  # WHAT EXPECTED-FUNCTION CSV
  local got
  got=$(cells "$3") || fail "$1: no CSV"
  [ "$got" = "$($2)" ] || fail "$1: the cells differ:
$(diff <($2) <(printf '%s\n' "$got"))"
}

PROFILE="$ROOT/libreoffice-profile"
# libreoffice FILE [FILTER]: FILE converted to CSV in UTF-8, into $ROOT/lo/.
libreoffice() {
  local filter=()
  [ -z "${2:-}" ] || filter=("--infilter=$2")
  rm -rf "$ROOT/lo"
  soffice --headless "-env:UserInstallation=file://$PROFILE" "${filter[@]}" \
    --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir "$ROOT/lo" "$1" \
    >"$ROOT/soffice.log" 2>&1 || fail "soffice: $(cat "$ROOT/soffice.log")"
  LO_CSV="$ROOT/lo/$(basename "${1%.*}").csv"
  [ -s "$LO_CSV" ] || fail "LibreOffice read nothing from $1: $(cat "$ROOT/soffice.log")"
}
gnumeric() {
  GN_CSV="$ROOT/gnumeric.csv"
  ssconvert "$1" "$GN_CSV" >"$ROOT/ssconvert.log" 2>&1 || fail "ssconvert: $(cat "$ROOT/ssconvert.log")"
}

batch() { (cd "$SUITE" && env TALLIX_DRIVES="C=$ROOT" TALLIX_CLOCK="2026-12-20 10:00:00" ./tallysum "$@"); }

# The menus' DIF export of every entry.
HIGHLIGHT='44m'
menu_shows_item() { wait_until 5 shows_colours "${HIGHLIGHT}$1" || fail "highlighted: $1"; }
start_pane 'TALLIX_CLOCK="2026-12-20 10:00:00"' -- ./tallysum
wait_for "Print Totals"
keys M-p
menu_shows_item "Screen"
keys Down Down Down Down Down
menu_shows_item "DIF Output"
keys Enter
wait_for "Enter a file name"
raw 'MENU'
keys Enter
wait_until 10 test -s "$SUITE/MENU.DIF" || fail "no DIF file from the menus"
wait_for "entries written to"
keys x
wait_for "Print Totals"
keys Escape
wait_for "[exit 0]"
[ ! -e "$SUITE/MENU.tmp" ] || fail "the temporary file is left"

batch report --format dif -o cp437.dif || fail "tallysum report --format dif"
cmp -s "$SUITE/MENU.DIF" "$SUITE/cp437.dif" || fail "the menus' DIF differs from tallysum report's"
for encoding in latin1 utf8; do
  batch report --format dif --encoding "$encoding" -o "$encoding.dif" 2>"$ROOT/warning" ||
    fail "tallysum report --encoding $encoding"
  [ ! -s "$ROOT/warning" ] || fail "$encoding lacks no character here: $(cat "$ROOT/warning")"
done

# LibreOffice: code page 437 and UTF-8 when told, Latin-1 as it is.
libreoffice "$SUITE/MENU.DIF" DIF:3
same_cells "LibreOffice, the menus' DIF as code page 437" libreoffice_cells "$LO_CSV"
libreoffice "$SUITE/latin1.dif"
same_cells "LibreOffice, Latin-1" libreoffice_cells "$LO_CSV"
libreoffice "$SUITE/utf8.dif" DIF:76
same_cells "LibreOffice, UTF-8" libreoffice_cells "$LO_CSV"

# gnumeric reads Latin-1; the menus' code page 437 once converted to it.
gnumeric "$SUITE/latin1.dif"
same_cells "gnumeric, Latin-1" gnumeric_cells "$GN_CSV"
iconv -f CP437 -t LATIN1 "$SUITE/MENU.DIF" >"$ROOT/menu-latin1.dif" || fail "iconv"
gnumeric "$ROOT/menu-latin1.dif"
same_cells "gnumeric, the menus' DIF in Latin-1" gnumeric_cells "$GN_CSV"

# The CSV report: a comment typed as =1+2 is a text cell in both, never 3.
batch report --format csv --comment '=1' -o formula.csv || fail "tallysum report --format csv"
grep -q "'=1+2" "$SUITE/formula.csv" || fail "the CSV's comment: $(cat "$SUITE/formula.csv")"
libreoffice "$SUITE/formula.csv" "CSV:44,34,76,1"
comment=$(cells "$LO_CSV" | sed -n 2p | cut -d'|' -f7)
[[ "$comment" == "=1+2" || "$comment" == "'=1+2" ]] || fail "LibreOffice's cell: '$comment'"
gnumeric "$SUITE/formula.csv"
comment=$(cells "$GN_CSV" | sed -n 2p | cut -d'|' -f7)
[[ "$comment" == "=1+2" || "$comment" == "'=1+2" ]] || fail "gnumeric's cell: '$comment'"
echo "spreadsheets: ok"
