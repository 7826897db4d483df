#!/usr/bin/env bash
# LOG-IN in a real terminal: keys as terminals send them, the mouse, colours.
BIN="$1"
source "$(dirname "$0")/lib.sh"

"$BIN/tallycfg" "$SUITE/LOGS.CNF" --name Tom --name Ann --name Bob --use Games --use Budget \
  --desktop 1 'CD \GAMES|GAMEMENU' >/dev/null
"$BIN/tallycfg" "$SUITE/OTHER.CNF" --name Zed --use Letters >/dev/null
CLOCK='TALLIX_CLOCK="1990-03-05 09:07:03"'
tom_games=08546f6d20202020200503c607090703000000000000000847616d65732020200000000000000000000000000000000000000000000000000000000000000000000000000000000000
tom_games=${tom_games:0:146}

# F10 accepts: the 73 bytes of the record, the desktop batch file, exit code 5.
start_pane "$CLOCK" -- ./log-in
wait_for "USE ARROWS TO PICK CHOICES"
screen_text | grep -qF "TALLIX Ver 2.0" || fail "title window"
screen_text | grep -qF "╔═══" || fail "double-line frame"
screen_text | grep -qF "┌───" || fail "single-line frame"
# The highlighted first name: light cyan on blue.
screen_colours | grep -q $'\e\[96m\e\[44mTom' || fail "highlighted name colours"
keys F10
wait_for "[exit 5]"
[ "$(hex "$SUITE/logs.tmp")" = "$tom_games" ] || fail "LOGS.TMP bytes: $(hex "$SUITE/logs.tmp")"
# The 39 characters of use 1's slice, "|" as CR LF.
[ "$(cat "$SUITE/LOGS1.BAT")" = "$(printf 'CD \\GAMES\r\nGAMEMENU%21s' '')" ] || fail "LOGS1.BAT: $(od -c "$SUITE/LOGS1.BAT")"

# ALT F10 leaves LOGS1.BAT alone; Right picks the second name. Under TERM
# screen, terminfo does not know ALT F10: the program teaches it.
for term in tmux-256color screen; do
  rm -f "$SUITE/logs.tmp" "$SUITE/LOGS1.BAT"
  PANE_TERM=$term start_pane "$CLOCK" -- ./log-in
  wait_for "USE ARROWS TO PICK CHOICES"
  keys Right
  sleep 0.2
  keys M-F10
  wait_for "[exit 0]"
  [ -e "$SUITE/LOGS1.BAT" ] && fail "$term: ALT F10 wrote LOGS1.BAT"
  od -An -c "$SUITE/logs.tmp" | head -1 | grep -q 'A   n   n' || fail "$term: ALT F10 record for Ann"
done

# ALT L loads another configuration file; ESC leaves without saving.
rm -f "$SUITE/logs.tmp"
start_pane "$CLOCK" -- ./log-in
wait_for "USE ARROWS TO PICK CHOICES"
keys M-l
wait_for "File Name:"
keys OTHER Enter
wait_for "Zed"
screen_text | grep -qF "Letters" || fail "uses of OTHER.CNF"
keys Escape
wait_for "[exit 0]"
[ -e "$SUITE/logs.tmp" ] && fail "ESC wrote LOGS.TMP"

# The mouse, in both report forms: a move right by two cells steps to the
# next name, a click acts as Return (on to the uses), F10 accepts.
for term in tmux-256color xterm-256color; do
  rm -f "$SUITE/logs.tmp"
  PANE_TERM=$term start_pane "$CLOCK" -- ./log-in
  wait_for "USE ARROWS TO PICK CHOICES"
  if [ $term = tmux-256color ]; then
    raw $'\e[MC""'; sleep 0.3; raw $'\e[MC$"'; sleep 0.3     # motion to column 3
    raw $'\e[M $"'; sleep 0.4; raw $'\e[M#$"'; sleep 0.3     # press and release
  else
    raw $'\e[<35;1;2M'; sleep 0.3; raw $'\e[<35;3;2M'; sleep 0.3
    raw $'\e[<0;3;2M'; sleep 0.4; raw $'\e[<0;3;2m'; sleep 0.3
  fi
  keys M-F10
  wait_for "[exit 0]"
  od -An -c "$SUITE/logs.tmp" | head -1 | grep -q 'A   n   n' || fail "$term: mouse did not step to Ann"
done
# SIGTERM and SIGHUP end LOG-IN cleanly: the terminal back to the shell,
# nothing written.
for signal in TERM HUP; do
  rm -f "$SUITE/logs.tmp"
  start_pane "$CLOCK" -- ./log-in
  wait_for "USE ARROWS TO PICK CHOICES"
  shell=$(tmux -L "$SOCKET" display -p -t e2e '#{pane_pid}')
  pkill -$signal -P "$shell" -x log-in
  code=$((128 + $(kill -l $signal)))
  wait_for "[exit $code]"
  [ -e "$SUITE/logs.tmp" ] && fail "SIG$signal wrote LOGS.TMP"
done
echo "login e2e: 5 passed, 0 failed"
