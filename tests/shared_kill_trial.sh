#!/usr/bin/env bash
# The kill -9 trial of a shared suite, run by hand as root: USERS Unix users
# of one group log on and off ROUNDS times each, all at once, and a run of
# LOG-IN or LOG-OFF is killed with SIGKILL at a random moment about one time
# in three (then run again, as a person would). Each log-on is stamped with
# a clock of its own (round R, minute U for user U), each log-off likewise,
# so that every entry of the ledger says whose it is and who closed it.
# Counted at the end: entries lost, doubled, closed by another user's
# LOG-OFF, and open entries that ever held another user's entry.
# Usage: tests/shared_kill_trial.sh [BUILD_DIR] [USERS] [ROUNDS] [SEED]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
users=${2:-20}
rounds=${3:-10}
RANDOM=${4:-2027}
[ "$(id -u)" -eq 0 ] || { echo "shared_kill_trial: run it as root (it makes users)" >&2; exit 2; }

root=$(mktemp -d /tmp/tallix-trial-XXXXXX)
chmod 755 "$root"
group=tt$$
suite=$root/suite
names=()
cleanup() {
  for u in "${names[@]}"; do userdel "$u" 2>/dev/null || true; done
  groupdel "$group" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT

groupadd "$group"
for u in $(seq -w 1 "$users"); do
  useradd -M -N -d "$root" -s /bin/sh -g "$group" "${group}u$u"
  names+=("${group}u$u")
done
mkdir "$suite"
cp "$build/headless/log-in" "$build/headless/log-off" "$build/bin/tallycfg" "$build/bin/tallylog" \
  "$suite/"
"$suite/tallycfg" "$suite/logs.cnf" --name Ann --use Work >/dev/null
"$suite/tallycfg" --share "$group" "$suite" >/dev/null
open=$suite/shared/open

# run USER CLOCK PROGRAM KEYS: the program as USER, killed at a random
# moment about one time in three. Its exit code, 137 when it was killed.
run() {
  local user=$1 clock=$2 program=$3 keys=$4
  printf '%s' "$keys" | setpriv --reuid="$user" --regid="$group" --init-groups \
    env TALLIX_CLOCK="$clock" "$suite/$program" >/dev/null 2>&1 &
  local pid=$! code=0
  if [ $((RANDOM % 3)) -eq 0 ]; then
    sleep "0.0$((RANDOM % 4))$((RANDOM % 10))"
    kill -9 "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || code=$?
  return "$code"
}

# tally CODE: counts a run's end.
tally() {
  case $1 in
    0) ;;
    137) kills=$((kills + 1)) ;;
    *) others=$((others + 1)) ;;
  esac
}

# byte USER N: byte N of USER's open entry, or nothing.
byte() { [ -f "$open/$1.tmp" ] && od -An -tu1 -j"$2" -N1 "$open/$1.tmp" | tr -d ' '; }

member() {
  local u=$((10#$1)) user=${group}u$1 r kills=0 others=0 wrong=0 code
  for r in $(seq 1 "$rounds"); do
    local on off
    on=$(printf '2026-12-%02d 08:%02d:00' "$r" "$u")
    off=$(printf '2026-12-%02d 09:%02d:00' "$r" "$u")
    # Until this round's entry is open: a killed LOG-IN wrote it or not.
    until [ -e "$open/$user.tmp" ]; do
      code=0
      run "$user" "$on" log-in '{idle}{F10}{idle}' || code=$?
      tally "$code"
    done
    [ "$(byte "$user" 9)-$(byte "$user" 14)" = "$r-$u" ] || wrong=$((wrong + 1))
    # Until it is closed: a killed LOG-OFF leaves it, stamped or not.
    while [ -e "$open/$user.tmp" ]; do
      [ "$(byte "$user" 14)" = "$u" ] || wrong=$((wrong + 1))
      code=0
      run "$user" "$off" log-off '{idle} {idle} {idle} {idle}' || code=$?
      tally "$code"
    done
  done
  echo "$kills $others $wrong" >"$root/result.$1"
}

start=$(date +%s)
for u in $(seq -w 1 "$users"); do member "$u" & done
wait
seconds=$(($(date +%s) - start))

kills=0 others=0 wrongOpen=0
for u in $(seq -w 1 "$users"); do
  read -r k o w <"$root/result.$u"
  kills=$((kills + k)) others=$((others + o)) wrongOpen=$((wrongOpen + w))
done
# Each record: log-on day, minute; log-off day, minute.
ledger=$suite/shared/logs.prm
size=$(stat -c %s "$ledger")
records=$((size / 73))
od -An -v -tu1 -w73 "$ledger" | awk -v users="$users" -v rounds="$rounds" -v tail=$((size % 73)) '
  { on = $10 "-" $15; seen[on]++; if ($15 != $22 || $10 != $17 || $14 != 8 || $21 != 9) wrong++ }
  END {
    lost = 0; doubled = 0
    for (r = 1; r <= rounds; r++) for (u = 1; u <= users; u++) {
      n = seen[r "-" u]; if (n == 0) lost++; if (n > 1) doubled += n - 1
    }
    printf "expected %d, lost %d, doubled %d, closed by another user %d, torn tail %d bytes\n",
      users * rounds, lost, doubled, wrong + 0, tail
  }'
appends=$(grep -c ' append ' "$suite/shared/logs.aud" || true)
verified=$("$suite/tallylog" verify 2>&1 | head -n 1) || true
echo "journal: $appends append lines; tallylog verify: $verified"
echo "records $records; runs killed by SIGKILL $kills, ended otherwise (waiting for the lock past its keys) $others; open entries holding another user's entry $wrongOpen; ${seconds}s"
