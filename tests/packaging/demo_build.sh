#!/usr/bin/env bash
# ./run-demo builds the target "suite": from a clean tree that target makes
# every program `cmake --install` puts into DIR/bin (the session script is
# copied at configure time), so that the install works after the demo.
# Usage: demo_build.sh SOURCE_DIR BUILD_DIR PROGRAM...
set -euo pipefail
source_dir="$1"
build="$2"
shift 2
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f "$build/build.ninja" ] || { echo "not a Ninja build: skipped"; exit 77; }

grep -qE '^cmake --build build --target suite( |$)' "$source_dir/run-demo" ||
  fail "run-demo does not build the target suite"
commands=$(ninja -C "$build" -t commands suite)
for program in "$@"; do
  [ "$program" = tallix ] && continue
  grep -qE "(-o bin/$program|copy \\S+ $build/bin/$program)( |\$)" <<<"$commands" ||
    fail "the target suite does not make bin/$program"
done
grep -qE 'gtest|_test\.cpp' <<<"$commands" && fail "the target suite builds tests"
[ -f "$build/bin/tallix" ] || fail "the session script is not in bin/"
echo "the demo's build makes everything cmake --install installs"
