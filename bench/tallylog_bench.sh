#!/usr/bin/env bash
# tallylog on a ledger of 1,048,576 records (76.5 MB), timed as whole
# processes in turns:
#   - tallylog amend of an entry in the middle against cp of the ledger
#     followed by sync -f of the copy (an amend writes, syncs and renames a
#     whole new ledger, and journals it);
#   - tallylog verify against a seal taken before the runs (the ledger
#     rebuilt from the amends since and hashed) against sha256sum of it;
# each pair RUNS times; prints the median wall time of each and the ratios.
#
#   bench/tallylog_bench.sh BUILD [DIR] [RUNS]
#
# DIR (default /tmp/tallix-tallylog-bench, on the disk to measure) is made
# anew.
set -euo pipefail
BUILD=$(cd "$1" && pwd)
DIR=${2:-/tmp/tallix-tallylog-bench}
RUNS=${3:-5}
rm -rf "$DIR"
mkdir -p "$DIR/suite"
cp "$BUILD/bin/tallylog" "$DIR/suite/"
cd "$DIR/suite"
export TALLIX_CLOCK="2026-12-20 18:00:00"
# One record, doubled 20 times; then the journal starts afresh.
./tallylog add --name Ann --use Budget --on "2026-12-19 09:00:00" --off "2026-12-19 17:30:00" \
  --comment "bench" >/dev/null
for _ in $(seq 20); do cat LOGS.PRM LOGS.PRM >LOGS.2 && mv LOGS.2 LOGS.PRM; done
rm -f LOGS.AUD
echo "ledger: $(($(stat -c %s LOGS.PRM) / 73)) records, $(stat -c %s LOGS.PRM) bytes"
./tallylog seal >/dev/null

# Each run its own comment (the runs are timed in subshells).
amend() { ./tallylog amend 524288 --comment "run $(date +%s%N)" >/dev/null; }
copy() { cp LOGS.PRM ../copy && sync -f ../copy; }
verify() { ./tallylog verify >/dev/null; }
hash() { sha256sum LOGS.PRM >/dev/null; }

seconds() {
  local start end
  start=$(date +%s.%N)
  "$@"
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN {printf "%.3f\n", b - a}'
}
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

amend && copy && verify && hash # the warm-up: the ledger in the page cache
: >../times
for _ in $(seq "$RUNS"); do
  for run in amend copy verify hash; do echo "$run $(seconds "$run")" >>../times; done
done
for run in amend copy verify hash; do
  echo "$run $(awk -v r="$run" '$1 == r {print $2}' ../times | median) s"
done
paste <(awk '$1 == "amend" {print $2}' ../times) <(awk '$1 == "copy" {print $2}' ../times) \
      <(awk '$1 == "verify" {print $2}' ../times) <(awk '$1 == "hash" {print $2}' ../times) |
  awk '{print $1 / $2, $3 / $4}' >../ratios
echo "amend/cp+sync $(cut -d' ' -f1 ../ratios | median) (median of the runs' ratios)"
echo "verify/sha256sum $(cut -d' ' -f2 ../ratios | median)"
./tallylog verify | head -3
