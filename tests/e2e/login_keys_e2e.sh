#!/usr/bin/env bash
# ALT chords and escape sequences as terminals send them, under several TERM
# values: none of them is Escape, those the PC has a code for act as that
# key, the others do nothing; LOG-IN runs on after each, and F10 still saves.
BIN="$1"
# One run per TERM, side by side, each with a suite and a tmux server of its own.
if [ -z "${KEYS_TERM:-}" ]; then
  pids=()
  for term in tmux-256color xterm-256color screen vt100; do
    KEYS_TERM=$term bash "$0" "$BIN" &
    pids+=($!)
  done
  status=0
  for pid in "${pids[@]}"; do wait "$pid" || status=1; done
  exit $status
fi
source "$(dirname "$0")/lib.sh"
term=$KEYS_TERM

"$BIN/tallycfg" "$SUITE/LOGS.CNF" --name Tom --name Ann --name Bob --use Games \
  --desktop 1:GAMEMENU >/dev/null
CLOCK='TALLIX_CLOCK="1990-03-05 09:07:03"'
NAMES=(Tom Ann Bob)

# The chords: how tmux is told to send them, and what the PC makes of them:
# "key" an extended code (which ends the comment field), "none" nothing.
CHORDS=(
  "keys M-1|key" "keys M-0|key" "keys M--|key" "keys M-=|key" "keys M-x|key"
  "keys M-F1|key" "keys Home|key" "keys End|key" "keys IC|key" "keys DC|key"
  "keys PPage|key" "keys NPage|key" "keys F1|key" "keys C-Left|key"
  "keys M-Space|none" "keys M-Enter|none" "keys M-Tab|none" "keys M-BSpace|none"
  "keys M-Escape|none" "keys M-!|none" "keys M-Up|none" "keys C-Up|none" "keys M-Home|none"
  "keys F11|none" "keys F12|none"
  $'raw \e[99~|none' $'raw \e[I|none' $'raw \e[?1;2c|none' $'raw \eOx|none'
  $'raw \e\xc3\xa9|none' $'raw \e[1;3Z|none' $'raw \e[[A|key' $'raw \e[11~|key'
)
send_chord() { ${1%%|*}; }
kind() { echo "${1##*|}"; }

highlighted() { shows_colours "\\(44\\|\\[7\\)m$1 "; }
comment_shows() { screen_text | sed -n 15p | grep -qF "│$1 "; }
not_ended() { ! shows "[exit"; }

PANE_TERM=$term start_pane "$CLOCK" -- ./log-in
wait_for "USE ARROWS TO PICK CHOICES"

# On the pick screen: after each chord Right still steps to the next name.
at=0
for chord in "${CHORDS[@]}"; do
  send_chord "$chord"
  sleep 0.1  # longer than the wait for the rest of a sequence
  keys Right
  at=$(((at + 1) % 3))
  wait_until 5 highlighted "${NAMES[$at]}" ||
    fail "$term, pick screen: after '${chord%%|*}' Right did not reach ${NAMES[$at]}"
  not_ended || fail "$term, pick screen: '${chord%%|*}' ended LOG-IN"
done

# In the comment field: a chord without a code leaves the typing alone; one
# with a code ends the field and keeps what was typed.
keys Up
wait_until 5 cursor_row_is 15 || fail "$term: Up did not open the comment field"
typed=""
for chord in "${CHORDS[@]}"; do
  send_chord "$chord"
  sleep 0.1
  if [ "$(kind "$chord")" = key ]; then
    wait_until 5 cursor_row_is 8 || fail "$term, comment: '${chord%%|*}' did not end the field"
    keys Up
    wait_until 5 cursor_row_is 15 || fail "$term: Up did not open the comment field again"
  else
    letter=$(printf "\\x$(printf %x $((97 + ${#typed} % 26)))")
    keys "$letter"
    typed+=$letter
    wait_until 5 comment_shows "$typed" ||
      fail "$term, comment: after '${chord%%|*}' the field does not show '$typed'"
    cursor_row_is 15 || fail "$term, comment: '${chord%%|*}' left the field"
  fi
  not_ended || fail "$term, comment: '${chord%%|*}' ended LOG-IN"
done

# F10 from the comment field saves it, under every TERM.
keys F10
wait_for "[exit 5]"
[ "$(field "$SUITE/logs.tmp" 1 8)" = "${NAMES[$at]}     " ] ||
  fail "$term: the name saved is '$(field "$SUITE/logs.tmp" 1 8)'"
[ "$(field "$SUITE/logs.tmp" 33 ${#typed})" = "$typed" ] ||
  fail "$term: the comment saved is '$(field "$SUITE/logs.tmp" 33 40)'"
[ -e "$SUITE/LOGS1.BAT" ] || fail "$term: F10 wrote no LOGS1.BAT"
exit 0
