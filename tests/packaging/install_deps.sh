#!/usr/bin/env bash
# tools/install-deps run by a user who is not root and has no sudo: it names
# the missing packages and the command that installs them, exits 1, and says
# which build folder of another checkout it removes.
set -euo pipefail
SOURCE="$1"
ROOT=$(mktemp -d /tmp/tallix-deps-XXXXXX)
trap 'rm -rf "$ROOT"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$ROOT/tree/tools" "$ROOT/bin" "$ROOT/tree/build" "$ROOT/tree/build-clang"
cp "$SOURCE/tools/install-deps" "$ROOT/tree/tools/"
echo "CMAKE_HOME_DIRECTORY:INTERNAL=/elsewhere/tallix" >"$ROOT/tree/build/CMakeCache.txt"
echo "CMAKE_HOME_DIRECTORY:INTERNAL=$ROOT/tree" >"$ROOT/tree/build-clang/CMakeCache.txt"
# The commands it needs, and a dpkg-query to which two packages are missing;
# no sudo and no apt-get.
for tool in bash dirname grep id rm sed; do ln -s "$(command -v $tool)" "$ROOT/bin/$tool"; done
cat >"$ROOT/bin/dpkg-query" <<'FAKE'
#!/bin/bash
case "${@: -1}" in
  tmux | mandoc) exit 1 ;;
  *) echo "install ok installed" ;;
esac
FAKE
chmod -R a+rX "$ROOT"
chmod a+x "$ROOT/bin/dpkg-query"
run=(env PATH="$ROOT/bin" bash "$ROOT/tree/tools/install-deps")
# Run as root, the test runs it as nobody, to whom the checkout belongs.
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody "$ROOT/tree"
  run=(setpriv --reuid=nobody --regid=nogroup --clear-groups "${run[@]}")
fi
status=0
err=$("${run[@]}" 2>&1 >/dev/null) || status=$?
[ "$status" = 1 ] || fail "exit code $status, not 1: $err"
grep -q "missing: tmux mandoc" <<<"$err" || fail "the missing packages are not named: $err"
grep -q "apt-get install --no-install-recommends tmux mandoc" <<<"$err" ||
  fail "the command is not named: $err"
grep -q "removing build/, configured for the sources in /elsewhere/tallix" <<<"$err" ||
  fail "the removed folder is not named: $err"
[ ! -e "$ROOT/tree/build" ] || fail "the other checkout's build folder is still there"
[ -f "$ROOT/tree/build-clang/CMakeCache.txt" ] || fail "its own build folder was removed"
grep -q "removing build-clang" <<<"$err" && fail "its own build folder was named"

# --build, as ./run-demo asks: the tests' packages are not wanted, the
# build's are.
status=0
err=$("${run[@]}" --build 2>&1 >/dev/null) || status=$?
[ "$status" = 0 ] || fail "--build: exit code $status with only test packages missing: $err"
[ -z "$err" ] || fail "--build named something: $err"
sed -i 's/tmux | mandoc)/tmux | mandoc | ninja-build)/' "$ROOT/bin/dpkg-query"
status=0
err=$("${run[@]}" --build 2>&1 >/dev/null) || status=$?
[ "$status" = 1 ] || fail "--build: exit code $status with ninja-build missing: $err"
grep -q "missing: ninja-build\$" <<<"$err" || fail "--build: not only ninja-build named: $err"
exit 0
