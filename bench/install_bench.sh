#!/usr/bin/env bash
# INSTALL copying a 1 GB file (and itself) into a directory that holds an
# earlier copy, timed as whole processes in turns against
#   - the same INSTALL without its progress (bench/install_without_progress),
#   - cp of the same files followed by sync -f of the copy,
# each run RUNS times; prints the median wall time of each and the ratios.
# Both INSTALLs are the headless builds, so no terminal is drawn by either.
#
#   bench/install_bench.sh BUILD [DIR] [RUNS]
#
# DIR (default /tmp/tallix-install-bench, on the disk to measure) keeps the
# 1 GB file between runs.
set -euo pipefail
BUILD=$(cd "$1" && pwd)
DIR=${2:-/tmp/tallix-install-bench}
RUNS=${3:-5}
SIZE=$((1 << 30))
mkdir -p "$DIR/with" "$DIR/without" "$DIR/dest"
[ "$(stat -c %s "$DIR/with/BIG" 2>/dev/null || echo 0)" = "$SIZE" ] ||
  head -c "$SIZE" /dev/urandom >"$DIR/with/BIG"
ln -f "$DIR/with/BIG" "$DIR/without/BIG"
cp "$BUILD/headless/install" "$DIR/with/install"
cp "$BUILD/bench/install_without_progress" "$DIR/without/install"
export TALLIX_DRIVES="C=$DIR"
unset TALLIX_SCREEN_LOG TALLIX_COPY_PACE TALLIX_DISK_FREE
# Y at the confirmation, pauses for the copy's looks at the keyboard, a key
# at the end.
KEYS='y{idle}{idle}{idle}{idle}{idle}{idle}x'

with() { printf '%s' "$KEYS" | "$DIR/with/install" 'C:\DEST' >/dev/null; }
without() { printf '%s' "$KEYS" | "$DIR/without/install" 'C:\DEST' >/dev/null; }
copy() { cp "$DIR/with/install" "$DIR/with/BIG" "$DIR/dest/" && sync -f "$DIR/dest/BIG"; }

seconds() {
  local start end
  start=$(date +%s.%N)
  "$@"
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN {printf "%.3f\n", b - a}' 
}
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

with # the warm-up: the file in the page cache, the destination filled
: >"$DIR/times"
for _ in $(seq "$RUNS"); do
  for run in with without copy; do echo "$run $(seconds "$run")" >>"$DIR/times"; done
done
for run in with without copy; do
  echo "$run $(awk -v r="$run" '$1 == r {print $2}' "$DIR/times" | median) s"
done
paste <(awk '$1 == "with" {print $2}' "$DIR/times") \
      <(awk '$1 == "without" {print $2}' "$DIR/times") \
      <(awk '$1 == "copy" {print $2}' "$DIR/times") |
  awk '{print $1 / $2, $1 / $3}' >"$DIR/ratios"
echo "with/without $(cut -d' ' -f1 "$DIR/ratios" | median) (median of the runs' ratios)"
echo "with/cp+sync $(cut -d' ' -f2 "$DIR/ratios" | median)"
