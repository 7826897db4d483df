#!/usr/bin/env bash
# TALLYSUM worked through its menus in a real terminal: ALT hot keys, the
# mouse in both report forms, help pages that page, a long listing that
# pages, a report through the menus equal to the batch command line's, and
# the ways out.
BIN="$1"
source "$(dirname "$0")/lib.sh"

cp "$BIN/tallysum" "$SUITE/"
CLOCK='TALLIX_CLOCK="2026-12-20 10:00:00"'
HIGHLIGHT='44m'  # the blue background of the highlighted item

# A log of eight entries: name, use, comment, date, hours.
python3 - "$SUITE/LOGS.PRM" <<'EOF'
import struct, sys
def counted(text, n):
    b = text.encode('cp437')[:n]
    return bytes([len(b)]) + b + bytes(n - len(b))
def stamp(d, m, y, h, mi, s):
    return bytes([d, m]) + struct.pack('<H', y) + bytes([h, mi, s])
rows = [('JOHN', 'BUDGET', 'late shift', 3, 2, 2021, 2), ('MARY', 'GAMES', '', 9, 5, 2022, 1),
        ('MAJOR', 'BUDGET', 'report', 15, 7, 2023, 3), ('ANN', 'TYPING', 'stayed late', 20, 1, 2024, 4),
        ('JOHN', 'GAMES', 'late again', 28, 2, 2025, 1), ('MARY', 'TYPING', 'late shift', 1, 6, 2026, 5)]
with open(sys.argv[1], 'wb') as f:
    for name, use, comment, d, m, y, hours in rows:
        f.write(counted(name.ljust(8), 8) + stamp(d, m, y, 9, 5, 7) + stamp(d, m, y, 9 + hours, 17, 30)
                + counted(use.ljust(8), 8) + counted(comment, 40))
EOF

menu_shows_item() { wait_until 5 shows_colours "${HIGHLIGHT}$1" || fail "highlighted: $1"; }

# ALT keys open the columns; a name and the option set through the editors;
# a file report equals the batch report for the same settings.
start_pane "$CLOCK" -- ./tallysum
wait_for "Print Totals"
shows "START: 01 Jan 1980   STOP: 31 Dec 2026" || fail "status panel"
keys M-p
menu_shows_item "Screen"
keys M-s
menu_shows_item "Date"
keys M-g
menu_shows_item "Name"
keys Enter
wait_for "Pick Name"
keys Enter
wait_for "Enter the name to search for"
keys jo Enter
wait_for "1st - jo"
keys M-e Enter
wait_for "Help/Info"
keys M-s Down Enter
wait_for "Select an Option"
keys 1 Enter
wait_for "OPTION: Names only"
keys M-p Down Down
menu_shows_item "File"
keys Enter
wait_for "Enter a file name"
keys menu.txt Enter
wait_for "Press any key to continue"
keys x
wait_for "Print Totals"
(cd "$SUITE" && env TALLIX_DRIVES="C=$ROOT" TALLIX_CLOCK="2026-12-20 10:00:00" \
  ./tallysum report --name jo --option 1 >"$ROOT/batch.txt") || fail "batch report"
cmp -s "$SUITE/menu.txt" "$ROOT/batch.txt" || fail "menu report differs: $(od -c "$SUITE/menu.txt" | head)"
grep -q "MAJOR" "$SUITE/menu.txt" || fail "jo selects MAJOR"

# A screen report pages; the menu comes back on Print Totals, Screen.
keys Up Up
menu_shows_item "Screen"
keys Enter
wait_for "TOTAL:"
keys x
menu_shows_item "Screen"

# Help pages page with any key.
keys M-h Down Down Down Enter
wait_for "HELP TOTALS  pg 1 of 2"
keys Space
wait_for "HELP TOTALS  pg 2 of 2"
keys Space
menu_shows_item "Totals"

# TO DOS asks; N stays with the item still highlighted.
keys M-e Enter
wait_for "Exit  to DOS?  [N]"
keys n
menu_shows_item "TO DOS"

# A listing of 30 log files pages by rows: "Drive C:" and 10 names in the
# window, 18 above the status panel, then 2 and the end.
for i in $(seq -w 0 29); do : >"$SUITE/LOG$i.PRM"; done
keys M-h M-f Down Enter
wait_for "Default Drive"
keys Enter
wait_for "LOG09.PRM"
shows "Drive C:" || fail "the drive line scrolled away"
shows "LOG10.PRM" && fail "the first screen went on past LOG09"
keys x
wait_for "LOG27.PRM"
shows "LOG28.PRM" && fail "the second screen went on past LOG27"
keys x
wait_for "LOG29.PRM"
shows "LOG27.PRM" && fail "the third screen still shows LOG27"
keys x
wait_for "Directory    Exit"
keys M-e Enter
menu_shows_item "Program Ops"

# ESC leaves at once, without the question.
keys Escape
wait_for "[exit 0]"
shows "Exit  to DOS?" && fail "ESC asked"

# The mouse, in both report forms: motion over a title opens its list, over
# an item highlights it, elsewhere does nothing; a click chooses the item.
for term in tmux-256color xterm-256color; do
  PANE_TERM=$term start_pane "$CLOCK" -- ./tallysum
  wait_for "Print Totals"
  if [ $term = tmux-256color ]; then
    x10() { printf "\\x$(printf %x $((32 + $1)))"; }
    at() { raw $'\e[MC'"$(x10 "$1")$(x10 "$2")"; }
    click() { raw $'\e[M '"$(x10 "$1")$(x10 "$2")"$'\e[M#'"$(x10 "$1")$(x10 "$2")"; }
  else
    at() { raw $'\e[<35;'"$1;$2"'M'; }
    click() { raw $'\e[<0;'"$1;$2"$'M\e[<0;'"$1;$2"'m'; }
  fi
  at 40 10
  sleep 0.3
  menu_shows_item "Program Ops"
  at 17 1
  menu_shows_item "Load"
  at 17 3
  menu_shows_item "Directory"
  at 40 10
  sleep 0.3
  menu_shows_item "Directory"
  click 17 3
  wait_for "Default Drive" || fail "$term: the click did not choose Directory"
  shows "Directory    Exit" || fail "$term: level 3"
  keys M-e Down Enter
  wait_for "Exit  to DOS?  [N]"
  keys y
  wait_for "[exit 0]"
done

# A double click on a help item, as LOG-IN's pick screen teaches: the first
# press opens the page, the second one does not close it; a click later does.
PANE_TERM=xterm-256color start_pane "$CLOCK" -- ./tallysum
wait_for "Print Totals"
click() { raw $'\e[<0;'"$1;$2"$'M\e[<0;'"$1;$2"'m'; }
click 3 3
sleep 0.1
click 3 3
wait_for "HELP File"
sleep 1
shows "HELP File" || fail "the second press of a double click closed the help page"
click 40 12
page_gone() { ! shows "HELP File"; }
wait_until 5 page_gone || fail "a click did not close the help page"
menu_shows_item "File"
keys Escape
wait_for "[exit 0]"

echo "tallysum menus e2e: ok"
