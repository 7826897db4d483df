#!/usr/bin/env bash
# tallylog against yardsticks, each pair timed as whole processes in turns
# (A B A B ...), RUNS pairs after a warm-up; prints the median of each and
# the median of the pairs' ratios:
#   - verify (no seal given) with 120 journaled changes on a ledger of
#     1,048,576 records against sha256sum of the ledger;
#   - add against LOG-OFF's append (the headless log-off closing an open
#     entry) on 1,048,576 and on 10,485,760 records;
#   - amend, delete and undo against cp of the ledger followed by sync -f
#     of the copy, on 10,485,760 records (765 MB);
#
#   bench/tallylog_bench.sh BUILD [DIR] [RUNS] [BIG]
#
# DIR (default /tmp/tallix-tallylog-bench, on the disk to measure) is made
# anew; BIG (default 10485760) is the larger ledger's count of records.
set -euo pipefail
BUILD=$(cd "$1" && pwd)
DIR=${2:-/tmp/tallix-tallylog-bench}
RUNS=${3:-5}
BIG=${4:-10485760}
rm -rf "$DIR"
mkdir -p "$DIR/suite"
cp "$BUILD/bin/tallylog" "$BUILD/headless/log-off" "$DIR/suite/"
cd "$DIR/suite"
export TALLIX_CLOCK="2026-12-20 18:00:00" TALLIX_DRIVES="C=$DIR" TALLIX_SCREEN_LOG="$DIR/screens"
unset NO_COLOR TALLIX_PRINTER TALLIX_PRINTER_STATUS

seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 </dev/null || true
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN {printf "%.4f\n", b - a}'
}
median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
# pair NAME A B: A and B in turns, RUNS times after one warm-up of each.
pair() {
  local name=$1 a=$2 b=$3 times=../times.$1
  "$a" >/dev/null 2>&1 </dev/null || true
  "$b" >/dev/null 2>&1 </dev/null || true
  : >"$times"
  for _ in $(seq "$RUNS"); do echo "$(seconds "$a") $(seconds "$b")" >>"$times"; done
  printf '%-28s %s s  vs %-12s %s s  ratio %s (median of %s pairs)\n' "$name" \
    "$(cut -d' ' -f1 "$times" | median)" "$b" "$(cut -d' ' -f2 "$times" | median)" \
    "$(awk '{print $1 / $2}' "$times" | median)" "$RUNS"
}
# A ledger of COUNT copies of one record, without a journal.
ledger() {
  rm -f LOGS.PRM logs.prm LOGS.AUD logs.aud
  ./tallylog add --name Ann --use Budget --on "2026-12-19 09:00:00" --off "2026-12-19 17:30:00" \
    --comment "bench" >/dev/null
  local n=1
  while [ "$n" -lt "$1" ]; do
    cat logs.prm logs.prm >logs.2 && mv logs.2 logs.prm
    n=$((n * 2))
  done
  truncate -s $(($1 * 73)) logs.prm
  rm -f LOGS.AUD logs.aud
  ./tallylog seal >/dev/null
  echo "ledger: $(($(stat -c %s logs.prm) / 73)) records, $(stat -c %s logs.prm) bytes"
}

# Each run its own comment or entry.
amend() { ./tallylog amend "$MIDDLE" --comment "run $(date +%s%N)"; }
hash() { sha256sum logs.prm; }
verify() { ./tallylog verify; }
copy() { cp logs.prm ../copy && sync -f ../copy; }
add() {
  ./tallylog add --name Bob --use Games --on "2026-12-19 09:00:00" --off "2026-12-19 10:00:00" \
    --comment "run $(date +%s%N)"
}
# LOG-OFF's append: an open entry in LOGS.TMP closed and appended.
open_entry() {
  python3 -c 'import sys; r = bytes([3]) + b"BOB     " + bytes([20, 12, 0xEA, 7, 9, 0, 0]) + bytes(7) + bytes([5]) + b"GAMES   " + bytes(41); sys.stdout.buffer.write(r)' >logs.tmp
}
logoff() { open_entry && ./log-off; }
delete() { ./tallylog delete "$MIDDLE"; }
undo() { ./tallylog undo; }
amend_undo() { ./tallylog amend "$MIDDLE" --comment "run $(date +%s%N)" && ./tallylog undo; }

ledger 1048576
MIDDLE=524288
for _ in $(seq 120); do amend >/dev/null; done
pair "verify, 120 changes, 1 M" verify hash
./tallylog verify | head -2
pair "add, 1 M" add logoff

ledger "$BIG"
MIDDLE=$((BIG / 2))
pair "add, 10 M" add logoff
pair "amend, 10 M" amend copy
pair "delete, 10 M" delete copy
# An undo each time: of the amend just made (the pair times only the undo).
undo_of_amend() { ./tallylog undo; }
prepare_undo() { amend >/dev/null; }
: >../times.undo
prepare_undo
undo_of_amend >/dev/null
copy
for _ in $(seq "$RUNS"); do
  prepare_undo
  echo "$(seconds undo_of_amend) $(seconds copy)" >>../times.undo
done
printf '%-28s %s s  vs %-12s %s s  ratio %s (median of %s pairs)\n' "undo, 10 M" \
  "$(cut -d' ' -f1 ../times.undo | median)" copy "$(cut -d' ' -f2 ../times.undo | median)" \
  "$(awk '{print $1 / $2}' ../times.undo | median)" "$RUNS"
./tallylog verify | head -2
