#!/usr/bin/env bash
# LOG-IN and TALLYSUM in a real xterm (its default settings) under Xvfb,
# worked with keys and the pointer through xdotool. LOG-IN: ALT L and a file
# name load that file, motion over a name does nothing, a click highlights
# it, F10 saves. TALLYSUM: after ALT P a click on "File" asks for the file
# name (not the highlighted screen report), a click on the "Exit" title opens
# the Exit menu. The files, the exit codes and xterm's log of what the
# programs sent are the evidence; the log shows the terminal's modes set and
# reset.
BIN="$1"
# 77: CTest's skipped (SKIP_RETURN_CODE in tests/CMakeLists.txt).
skip() {
  echo "SKIP: the xterm end-to-end test: $*"
  exit 77
}
for tool in Xvfb xterm xdotool; do
  command -v $tool >/dev/null || skip "$tool is not installed (tools/install-deps installs it)"
done
source "$(dirname "$0")/lib.sh"

"$BIN/tallycfg" "$SUITE/LOGS.CNF" --name Tom --name Ann --name Bob --use Games >/dev/null
"$BIN/tallycfg" "$SUITE/OTHER.CNF" --name Zed --name Yan --name Xi --use Letters >/dev/null
LOG="$ROOT/xterm.log"

PIDS=()
stop_all() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  cleanup
}
trap stop_all EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- what LOG-IN sent, last lines:" >&2
  tail -c 600 "$LOG" 2>/dev/null | cat -v >&2 || true
  exit 1
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$ROOT/display" 2>"$ROOT/xvfb.err" &
PIDS+=($!)
wait_until 10 test -s "$ROOT/display" || skip "Xvfb did not start: $(head -1 "$ROOT/xvfb.err")"
export DISPLAY=":$(cat "$ROOT/display")"

cat >"$ROOT/run.sh" <<EOF
cd '$SUITE' || exit
export TALLIX_DRIVES='C=$ROOT' TALLIX_CLOCK='1990-03-05 09:07:03'
./log-in
echo \$? >'$ROOT/exit'
EOF
# The pointer starts outside the window; the keyboard focus is given to it.
xdotool mousemove 1000 700
xterm -T tallix-e2e -geometry 80x25 -b 0 -l -lf "$LOG" -e sh "$ROOT/run.sh" 2>"$ROOT/xterm.err" &
PIDS+=($!)
wait_until 10 xdotool search --name tallix-e2e >/dev/null ||
  skip "xterm did not start: $(grep -v 'cannot load font' "$ROOT/xterm.err" | head -1)"
WINDOW=$(xdotool search --name tallix-e2e | head -1)
logged() { grep -qsaF -- "$1" "$LOG"; }
wait_logged() { wait_until 10 logged "$1" || fail "waited for '$1'"; }
wait_logged "USE ARROWS TO PICK CHOICES"
xdotool windowfocus "$WINDOW"

# ALT L, a file name and Return: the names of OTHER.CNF.
xdotool key alt+l
wait_logged "File Name:"
xdotool type OTHER
xdotool key Return
wait_logged "Zed"

# Motion over Xi changes nothing; a click on it highlights it.
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
cell_x() { echo $(((($1 - 1) * WIDTH + WIDTH / 2) / 80)); }
cell_y() { echo $(((($1 - 1) * HEIGHT + HEIGHT / 2) / 25)); }
point() { xdotool mousemove --window "$WINDOW" "$(cell_x "$1")" "$(cell_y "$2")"; }
point 21 8
sleep 0.5
point 22 8
sleep 0.5
xdotool click 1
sleep 0.5

xdotool key F10
wait_until 10 test -s "$ROOT/exit" || fail "LOG-IN did not end after F10"
[ "$(cat "$ROOT/exit")" = 0 ] || fail "exit code $(cat "$ROOT/exit")"
[ "$(field "$SUITE/logs.tmp" 1 8)" = "Xi      " ] ||
  fail "the name saved is '$(field "$SUITE/logs.tmp" 1 8)' (Xi, clicked)"
[ "$(field "$SUITE/logs.tmp" 24 8)" = "Letters " ] || fail "the use saved is not OTHER.CNF's"

# ALT as ESC and a key while LOG-IN ran, xterm's own setting again after it.
set_at=$(grep -abo $'\e\\[?1036h\e\\[?1039h' "$LOG" | tail -1 | cut -d: -f1)
reset_at=$(grep -abo $'\e\\[?1036l\e\\[?1039l' "$LOG" | tail -1 | cut -d: -f1)
[ -n "$set_at" ] || fail "modes 1036 and 1039 were never set"
[ -n "$reset_at" ] && [ "$reset_at" -gt "$set_at" ] || fail "modes 1036 and 1039 not reset at the end"

# TALLYSUM in a second xterm.
cp "$BIN/tallysum" "$SUITE/"
LOG="$ROOT/xterm-tallysum.log"
cat >"$ROOT/run-tallysum.sh" <<EOF
cd '$SUITE' || exit
export TALLIX_DRIVES='C=$ROOT' TALLIX_CLOCK='1990-03-05 09:07:03'
./tallysum
echo \$? >'$ROOT/exit-tallysum'
EOF
xdotool mousemove 1000 700
xterm -T tallix-tallysum -geometry 80x25 -b 0 -l -lf "$LOG" -e sh "$ROOT/run-tallysum.sh" \
  2>"$ROOT/xterm.err" &
PIDS+=($!)
wait_until 10 xdotool search --name tallix-tallysum >/dev/null || fail "the second xterm did not start"
WINDOW=$(xdotool search --name tallix-tallysum | head -1)
wait_logged "Print Totals"
xdotool windowfocus "$WINDOW"
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
# ALT P leaves "Screen" highlighted; the click is on "File", two rows below.
xdotool key alt+p
wait_logged "DIF Output"
point 56 4
sleep 0.3
xdotool click 1
wait_logged "Write TALLIX information to Disk File"
logged "TOTAL:" && fail "the click on File ran the screen report"
xdotool key Return
sleep 0.5
point 68 1
sleep 0.3
xdotool click 1
wait_logged "TO DOS"
point 68 2
sleep 0.3
xdotool click 1
wait_logged "Exit  to DOS?"
xdotool type y
wait_until 10 test -s "$ROOT/exit-tallysum" || fail "TALLYSUM did not end"
[ "$(cat "$ROOT/exit-tallysum")" = 0 ] || fail "TALLYSUM's exit code $(cat "$ROOT/exit-tallysum")"
exit 0

