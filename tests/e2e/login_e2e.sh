#!/usr/bin/env bash
# LOG-IN in a real terminal: keys as terminals send them, the mouse, colours,
# a terminal too small, signals.
BIN="$1"
source "$(dirname "$0")/lib.sh"

"$BIN/tallycfg" "$SUITE/LOGS.CNF" --name Tom --name Ann --name Bob --use Games --use Budget \
  --desktop '1:CD \GAMES|GAMEMENU' >/dev/null
"$BIN/tallycfg" "$SUITE/OTHER.CNF" --name Zed --use Letters >/dev/null
CLOCK='TALLIX_CLOCK="1990-03-05 09:07:03"'
HIGHLIGHT='44m'   # the blue background of the highlight, right before the entry
tom_games=08546f6d20202020200503c607090703000000000000000847616d65732020200000000000000000000000000000000000000000000000000000000000000000000000000000000000
name_is() { [ "$(field "$SUITE/logs.tmp" 1 8)" = "$1" ]; }
use_is() { [ "$(field "$SUITE/logs.tmp" 24 8)" = "$1" ]; }

# F10 accepts: the 73 bytes of the record, the desktop batch file, exit code 5.
start_pane "$CLOCK" -- ./log-in
wait_for "USE ARROWS TO PICK CHOICES"
shows "TALLIX Ver 2.0" || fail "title window"
shows "╔═══" || fail "double-line frame"
shows "┌───" || fail "single-line frame"
shows_colours "${HIGHLIGHT}Tom" || fail "highlighted name colours"
keys F10
wait_for "[exit 5]"
[ "$(hex "$SUITE/logs.tmp")" = "$tom_games" ] || fail "LOGS.TMP bytes: $(hex "$SUITE/logs.tmp")"
# The 39 characters of use 1's slice, "|" as CR LF.
[ "$(cat "$SUITE/LOGS1.BAT")" = "$(printf 'CD \\GAMES\r\nGAMEMENU%21s' '')" ] ||
  fail "LOGS1.BAT: $(od -c "$SUITE/LOGS1.BAT")"

# ALT F10 leaves LOGS1.BAT alone; Right picks the second name. Under TERM
# screen, terminfo does not know ALT F10: the program teaches it.
for term in tmux-256color screen; do
  rm -f "$SUITE/logs.tmp" "$SUITE/LOGS1.BAT"
  PANE_TERM=$term start_pane "$CLOCK" -- ./log-in
  wait_for "USE ARROWS TO PICK CHOICES"
  keys Right
  wait_until 5 shows_colours "${HIGHLIGHT}Ann" || fail "$term: Right"
  keys M-F10
  wait_for "[exit 0]"
  [ -e "$SUITE/LOGS1.BAT" ] && fail "$term: ALT F10 wrote LOGS1.BAT"
  name_is "Ann     " || fail "$term: ALT F10 record for Ann"
done

# ALT L loads another configuration file; ESC leaves without saving.
rm -f "$SUITE/logs.tmp"
start_pane "$CLOCK" -- ./log-in
wait_for "USE ARROWS TO PICK CHOICES"
keys M-l
wait_for "File Name:"
keys OTHER Enter
wait_for "Zed"
shows "Letters" || fail "uses of OTHER.CNF"
keys Escape
wait_for "[exit 0]"
[ -e "$SUITE/logs.tmp" ] && fail "ESC wrote LOGS.TMP"

# The mouse, in both report forms: motion does nothing, a click on a name
# highlights it, a second click on it takes it (on to the uses), a click on
# a use highlights it; ALT F10 accepts.
for term in tmux-256color xterm-256color; do
  rm -f "$SUITE/logs.tmp"
  PANE_TERM=$term start_pane "$CLOCK" -- ./log-in
  wait_for "USE ARROWS TO PICK CHOICES"
  if [ $term = tmux-256color ]; then
    x10() { printf "\\x$(printf %x $((32 + $1)))"; }
    move() { raw $'\e[MC'"$(x10 "$1")$(x10 "$2")"; }
    click() { raw $'\e[M '"$(x10 "$1")$(x10 "$2")"$'\e[M#'"$(x10 "$1")$(x10 "$2")"; }
  else
    move() { raw $'\e[<35;'"$1;$2"'M'; }
    click() { raw $'\e[<0;'"$1;$2"$'M\e[<0;'"$1;$2"'m'; }
  fi
  move 12 8
  sleep 0.3
  shows_colours "${HIGHLIGHT}Tom" || fail "$term: motion over Ann moved the pick"
  click 12 8
  wait_until 5 shows_colours "${HIGHLIGHT}Ann" || fail "$term: a click did not highlight Ann"
  cursor_row_is 8 || fail "$term: the first click left the names"
  click 12 8
  wait_until 5 cursor_row_is 11 || fail "$term: the second click did not move to the uses"
  click 11 11
  wait_until 5 shows_colours "${HIGHLIGHT}Budget" || fail "$term: a click on Budget"
  keys M-F10
  wait_for "[exit 0]"
  name_is "Ann     " && use_is "Budget  " || fail "$term: record $(field "$SUITE/logs.tmp" 0 32)"
done

# The shell's "[exit N]" line, captured alone (so that its colours are told
# from the terminal's own, not from the row above): no colour before the text.
shell_in_own_colours() {
  local row
  row=$(screen_text | grep -nF "[exit" | tail -1 | cut -d: -f1)
  [ -n "$row" ] || return 1
  [[ "$(t capture-pane -p -e -t e2e -S $((row - 1)) -E $((row - 1)) | sed 's/\[exit.*//')" =~ \
    ^($'\e'\[(0|39|49)m)*$ ]]
}

# LOG-IN's last screen is blank: it is not printed again (no PC colours stay
# on the terminal), and the shell goes on in the terminal's own colours.
rm -f "$SUITE/logs.tmp"
start_pane "$CLOCK" -- ./log-in
wait_for "USE ARROWS TO PICK CHOICES"
keys Escape
wait_for "[exit 0]"
screen_colours | grep -q $'\e\\[[0-9;]*[34][0-7]m' && fail "PC colours left after LOG-IN"
shell_in_own_colours || fail "the shell's text is not in the terminal's colours"

# LOG-OFF's last screen (the total) stays, printed in PC colours, and the
# shell's text after it is in the terminal's own colours again.
rm -f "$SUITE/logs.tmp"
start_pane "$CLOCK" -- ./log-in
wait_for "USE ARROWS TO PICK CHOICES"
keys F10
wait_for "[exit 5]"
start_pane 'TALLIX_CLOCK="1990-03-05 10:07:03"' -- ./log-off
wait_for "[exit 0]"
shows "*** Total Secs: 3600" || fail "LOG-OFF's total is not left on the terminal"
shell_in_own_colours || fail "the shell's text after LOG-OFF is not in the terminal's colours"

# A terminal that cannot show the screen: one line naming the problem and
# exit code 1, before anything is drawn.
for case in "TERM=dumb|TERM \"dumb\" cannot place the cursor" \
  "TERM=no-such-terminal|TERM \"no-such-terminal\" is unknown here" \
  "-u TERM|TERM, the terminal's type, is not set" "TERM=|TERM, the terminal's type, is not set"; do
  start_pane "$CLOCK" -- env "${case%%|*}" ./log-in
  wait_for "[exit 1]"
  shows "TALLIX cannot show its screen: ${case#*|}." ||
    fail "${case%%|*}: no message naming the problem"
  [ "$(screen_text | grep -c .)" = 2 ] || fail "${case%%|*}: more than the message and the exit code"
  [ "$(pane_flag alternate_on)" = 0 ] || fail "${case%%|*}: the alternate screen is on"
done
[ -e "$SUITE/logs.tmp" ] && fail "a terminal that cannot show the screen: LOGS.TMP written"

# Monochrome under NO_COLOR: no colour codes at all, the highlight reversed.
rm -f "$SUITE/logs.tmp"
start_pane "$CLOCK" NO_COLOR=1 -- ./log-in
wait_for "USE ARROWS TO PICK CHOICES"
screen_colours | grep -q $'\e\\[[0-9;]*\\(3[0-7]\\|4[0-7]\\|9[0-7]\\)m' && fail "colours under NO_COLOR"
shows_colours $'\e\\[7mTom' || fail "reverse highlight under NO_COLOR"
keys Escape
wait_for "[exit 0]"

# A terminal smaller than 80 x 25 gets a message and a wait, then the screen.
PANE_SIZE=70x20 start_pane "$CLOCK" -- ./log-in
wait_for "80 x 25"
shows "this one is 70 x 20." || fail "the message does not say the terminal's size"
t resize-window -t e2e -x 80 -y 25
wait_for "USE ARROWS TO PICK CHOICES"
keys Escape
wait_for "[exit 0]"

# Every ending signal ends LOG-IN alike, screen open: the terminal back to
# the shell (normal screen, no mouse reports), nothing written, and the
# shell sees death by that signal.
for signal in INT QUIT TERM HUP; do
  rm -f "$SUITE/logs.tmp"
  start_pane "$CLOCK" -- ./log-in
  wait_for "USE ARROWS TO PICK CHOICES"
  [ "$(pane_flag alternate_on)" = 1 ] || fail "the program draws on the alternate screen"
  shell=$(pane_flag pane_pid)
  pkill -$signal -P "$shell" -x log-in
  wait_for "[exit $((128 + $(kill -l $signal)))]"
  [ "$(pane_flag alternate_on)$(pane_flag mouse_any_flag)" = 00 ] ||
    fail "SIG$signal left the terminal in the program's modes"
  [ -e "$SUITE/logs.tmp" ] && fail "SIG$signal wrote LOGS.TMP"
done
exit 0
