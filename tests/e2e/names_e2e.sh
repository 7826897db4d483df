#!/usr/bin/env bash
# Names between the host (UTF-8) and the screen (code page 437): INSTALL's
# argument C:\Über2 and the same typed at its prompt reach one directory
# named Über2 in UTF-8; TALLYSUM lists café.prm as CAFÉ.PRM and opens it by
# the name typed.
BIN="$1"
source "$(dirname "$0")/lib.sh"

cp "$BIN/install" "$BIN/tallysum" "$SUITE/"
start_pane -- ./install "'C:\\Über2'"
wait_for "DRIVE/PATH: C:\\ÜBER2"
wait_for "Is this correct?"
keys y
wait_for "Do you want C:\\ÜBER2 Created?"
keys y
wait_for "All files are successfully copied to C:\\ÜBER2"
keys x
wait_for "[exit 0]"
[ -x "$ROOT/Über2/log-in" ] || fail "no directory Über2 in UTF-8"

start_pane -- ./install
wait_for "Enter a Drive and Path"
raw 'c:\über2'
keys Enter
wait_for "DRIVE/PATH: C:\\ÜBER2"
wait_for "Is this correct?"
keys y
wait_for "All files are successfully copied to C:\\ÜBER2"
keys x
wait_for "[exit 0]"
[ "$(ls "$ROOT" | grep -ci 'ber2')" = 1 ] || fail "more than one directory: $(ls "$ROOT")"

python3 - "$SUITE/café.prm" <<'PY'
import struct, sys
def counted(text, n):
    b = text.encode('cp437')[:n]
    return bytes([len(b)]) + b + bytes(n - len(b))
def stamp(h):
    return bytes([5, 3]) + struct.pack('<H', 2026) + bytes([h, 0, 0])
with open(sys.argv[1], 'wb') as f:
    f.write(counted('ZOE     ', 8) + stamp(9) + stamp(10) + counted('GAMES   ', 8) + counted('', 40))
PY
start_pane 'TALLIX_CLOCK="2026-12-20 10:00:00"' -- ./tallysum
wait_for "OPTION: None"
keys M-f
wait_for "Directory"
keys Down Enter
wait_for "Default Drive"
keys Enter
wait_for "CAFÉ.PRM"
start_pane 'TALLIX_CLOCK="2026-12-20 10:00:00"' -- ./tallysum
wait_for "OPTION: None"
keys M-f
wait_for "Load"
keys Enter
wait_for "New File"
keys Down Enter
wait_for "Enter new File name"
raw 'café.prm'
keys Enter
keys M-r
wait_for "Return"
keys Enter
wait_for "Print Totals"
keys M-p
wait_for "Screen"
keys Enter
wait_for "ZOE     | GAMES"
exit 0
