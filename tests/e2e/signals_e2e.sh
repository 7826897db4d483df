#!/usr/bin/env bash
# Every ending signal alike with the screen open: a TALLYSUM report to a
# file and an INSTALL copy, each sent the signal once its work file exists,
# leave the old target as it was and no other file, the terminal back to the
# shell, and the shell sees death by that signal. The batch report too, and
# SIGPIPE there.
BIN="$1"
source "$(dirname "$0")/lib.sh"

cp "$BIN/tallysum" "$SUITE/"
# Two million records: a Long report of a second or so, long enough to be
# caught while it writes.
python3 - "$SUITE/LOGS.PRM" <<'PY'
import struct, sys
def counted(text, n):
    b = text.encode('cp437')[:n]
    return bytes([len(b)]) + b + bytes(n - len(b))
def stamp(h):
    return bytes([5, 3]) + struct.pack('<H', 2026) + bytes([h, 0, 0])
record = counted('ANN     ', 8) + stamp(8) + stamp(9) + counted('WORK    ', 8) + counted('a comment', 40)
with open(sys.argv[1], 'wb') as f:
    for _ in range(20):
        f.write(record * 100000)
PY

# signal_at_work_file DIR PID SIGNAL [TARGET]: sends the signal the moment a
# work file (of TARGET) shows in DIR. A report of these records takes well
# under a second on many cores, so a slower poll could find it done already.
signal_at_work_file() {
  python3 - "$ROOT/watching" "$@" <<'PY'
import os, signal, sys, time
ready, folder, pid, name = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
mark = (sys.argv[5] + '.' if len(sys.argv) > 5 else '') + 'tallix-'
open(ready, 'w').close()
end = time.monotonic() + 20
while time.monotonic() < end:
    if any(mark in f for f in os.listdir(folder)):
        os.kill(pid, getattr(signal, 'SIG' + name))
        sys.exit(0)
    time.sleep(0.0005)
sys.exit(1)
PY
}
# Started in the background: the keys that start the writing go only once
# the watcher looks.
watch_for_work_file() {
  rm -f "$ROOT/watching"
  signal_at_work_file "$@" &
  watcher=$!
  wait_until 10 test -e "$ROOT/watching" || fail "the watcher did not start"
}
# The pid of the pane's program (a child of the pane's shell).
program_pid() { pgrep -P "$(pane_flag pane_pid)" -x "$1"; }
only_files() {
  local dir="$1"
  shift
  [ "$(ls -A "$dir" | tr '\n' ' ')" = "$* " ] || fail "files in $dir: $(ls -A "$dir" | tr '\n' ' ')"
}

for signal in INT QUIT TERM HUP; do
  echo "an older report" >"$SUITE/OUT.TXT"
  start_pane -- ./tallysum
  wait_for "OPTION: None"
  keys M-p
  wait_for "Long Output"
  keys Down Down Down Down Enter
  wait_for "Output Type: Long"
  keys M-p
  wait_for "Long Output"
  keys Down Down Enter
  wait_for "Enter a file name"
  watch_for_work_file "$SUITE" "$(program_pid tallysum)" $signal
  keys OUT.TXT Enter
  wait $watcher || fail "no work file for the report"
  wait_for "[exit $((128 + $(kill -l $signal)))]"
  [ "$(pane_flag alternate_on)$(pane_flag mouse_any_flag)" = 00 ] ||
    fail "SIG$signal left the terminal in the program's modes"
  [ "$(cat "$SUITE/OUT.TXT")" = "an older report" ] || fail "SIG$signal changed OUT.TXT"
  only_files "$SUITE" LOGS.PRM OUT.TXT log-in log-off tallysum
done

# INSTALL copying a large file: its earlier files stay whole, no hidden copy.
SOURCE="$ROOT/SRC"
mkdir -p "$SOURCE" "$ROOT/DEST"
cp "$BIN/install" "$BIN/log-in" "$SOURCE/"
head -c 600000000 /dev/zero >"$SOURCE/ZBIG.DAT"
start_pane -- "$SOURCE/install" "'C:\\DEST'"
wait_for "Is this correct? Y/N"
watch_for_work_file "$ROOT/DEST" "$(program_pid install)" INT ZBIG.DAT
keys y
wait $watcher || fail "no work file for the copy"
wait_for "[exit 130]"
only_files "$ROOT/DEST" install log-in
cmp -s "$SOURCE/log-in" "$ROOT/DEST/log-in" || fail "an earlier copy is not whole"

# Without the screen: the batch report to a file, and into a closed pipe.
cd "$SUITE"
echo "an older report" >OUT.TXT
# With job control, as from a terminal: a background job of a script
# otherwise starts with SIGINT ignored, and an ignored signal stays so.
# It waits stopped until the watcher looks.
set -m
(
  kill -STOP $BASHPID
  TALLIX_DRIVES="C=$ROOT" exec ./tallysum report --format long -o OUT.TXT
) &
pid=$!
set +m
watch_for_work_file "$SUITE" $pid INT
kill -CONT $pid
wait $watcher || fail "no work file for the batch report"
status=0
wait $pid || status=$?
[ $status = 130 ] || fail "the batch report ended with $status, not 130"
[ "$(cat OUT.TXT)" = "an older report" ] || fail "SIGINT changed OUT.TXT"
only_files "$SUITE" LOGS.PRM OUT.TXT log-in log-off tallysum
set +o pipefail
TALLIX_DRIVES="C=$ROOT" ./tallysum report --format long | head -c 100 >/dev/null
status=${PIPESTATUS[0]}
[ "$status" = 141 ] || fail "a closed pipe ended the report with $status, not 141"
exit 0
