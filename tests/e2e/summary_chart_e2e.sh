#!/usr/bin/env bash
# The summary chart in a real terminal: bars as wide as the pane, eighth
# blocks under UTF-8 and '#' without it, 80 columns when piped.
BIN="$1"
source "$(dirname "$0")/lib.sh"
cp "$BIN/tallysum" "$SUITE/"

byte() { printf "\\x$(printf %02x "$1")"; }
# counted TEXT CAPACITY: a length byte, the text, zeros to the capacity.
counted() { byte ${#1}; printf '%s' "$1"; head -c $(($2 - ${#1})) /dev/zero; }
stamp() { byte "$1"; byte "$2"; byte $(($3 & 255)); byte $(($3 >> 8)); byte "$4"; byte "$5"; byte "$6"; }
# record NAME USE D M Y H M S  D M Y H M S: one closed entry, no comment.
record() {
  counted "$1" 8
  stamp "$3" "$4" "$5" "$6" "$7" "$8"
  stamp "$9" "${10}" "${11}" "${12}" "${13}" "${14}"
  counted "$2" 8
  counted "" 40
}
{
  record "Ann     " "BUDGET  " 3 11 2026 9 0 0 3 11 2026 17 0 0   # 8 h
  record "Bob     " "BUDGET  " 4 11 2026 9 0 0 4 11 2026 11 0 0   # 2 h
  record "ann     " "Games   " 5 11 2026 9 0 0 5 11 2026 10 0 0   # 1 h
} >"$SUITE/nov.prm"
[ "$(stat -c %s "$SUITE/nov.prm")" = 219 ] || fail "the log should hold 3 records"

chart="./tallysum summary --by name --chart --log nov.prm --from 2026-11-01 --to 2026-11-30"
# widest LINE...: the most characters of a line of the pane.
widest() { screen_text | while IFS= read -r line; do printf '%s' "$line" | wc -m; done | sort -n | tail -1; }

PANE_SIZE=100x25 start_pane -- "$chart"
wait_for "[exit 0]"
shows "TOTAL" || fail "totals row"
[ "$(widest)" = 100 ] || fail "the chart should fill 100 columns, widest $(widest)"
# ANN has 9 of 10 hours: her bar is full, Bob's is a fifth of it (2/9).
ann=$(screen_text | grep '^ANN ') || fail "ANN's bar"
bob=$(screen_text | grep '^BOB ') || fail "BOB's bar"
[[ "$ann" == *"█████"*"9:00:00   9.00 h" ]] || fail "ANN's line: $ann"
[[ "$bob" == *"2:00:00   2.00 h" ]] || fail "BOB's line: $bob"
full=$(printf '%s' "$ann" | tr -cd '█' | wc -m)
bobs=$(printf '%s' "$bob" | tr -cd '█' | wc -m)
[ $((full * 2 / 9)) -le "$bobs" ] && [ "$bobs" -le $((full * 2 / 9 + 1)) ] || fail "scale $full / $bobs"

PANE_SIZE=60x25 start_pane -- "$chart"
wait_for "[exit 0]"
[ "$(widest)" = 60 ] || fail "the chart should fill 60 columns, widest $(widest)"

# A locale without UTF-8: '#' only.
PANE_SIZE=100x25 start_pane LANG=C LC_ALL=C -- "$chart"
wait_for "[exit 0]"
screen_text | grep -q '^ANN  *####' || fail "'#' bars without UTF-8"
screen_text | grep -q '█' && fail "block characters without UTF-8"

# Not a terminal: 80 columns.
PANE_SIZE=100x25 start_pane -- "$chart | cat"
wait_for "[exit 0]"
[ "$(widest)" = 80 ] || fail "piped, the chart should be 80 columns, widest $(widest)"
echo "summary chart: ok"
