#!/usr/bin/env bash
# The long kill -9 trial of tallylog, run by hand (the test command runs a
# short one): 500 amends, adds and deletes killed at random moments on a
# ledger of 200,000 records, then verify against the seal taken before.
# Usage: tests/tallylog_kill_trial.sh [BUILD_DIR] [RUNS] [RECORDS] [SEED]
set -euo pipefail
build="${1:-build}"
TALLIX_KILL_RUNS="${2:-500}" TALLIX_KILL_RECORDS="${3:-200000}" TALLIX_KILL_SEED="${4:-20261220}" \
  "$build/tests/scenario_tests" \
  --gtest_filter='TallylogKilled.EveryChangeIsMadeOnceOrNotAtAllAndTheJournalSaysWhich'
