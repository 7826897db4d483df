#!/usr/bin/env bash
# The INSTALL examples of the README and of install(1), run as printed in a
# copy of the source tree's build/bin: only /srv/pc becomes a folder of the
# test's own. Each creates /srv/pc/TALLIX and copies the suite there.
BIN=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.sh"
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)

manual=$(awk '/^\.SH/ { on = ($0 == ".SH EXAMPLES") } on' "$SOURCE/doc/install.1" |
  sed -n '/^\.nf/,/^\.fi/p' | grep -v '^\.' | sed -e 's/\\e/\\/g' -e 's/\\-/-/g')
readme=$(grep -E "^    (mkdir -p /srv/pc|TALLIX_DRIVES=.*install 'C:)" "$SOURCE/README.md" |
  sed 's/^    //')
[ -n "$manual" ] || fail "no example in install(1)"
grep -q "install 'C:" <<<"$readme" || fail "no install example in the README"

n=0
for example in "$manual" "$readme"; do
  n=$((n + 1))
  tree="$ROOT/tree$n"
  mkdir -p "$tree/build"
  cp -a "$BIN" "$tree/build/bin"
  {
    echo "cd '$tree'"
    sed "s|/srv/pc|$ROOT/srv$n/pc|g" <<<"$example"
  } >"$ROOT/example$n.sh"
  start_pane -- bash "'$ROOT/example$n.sh'"
  wait_for "Is this correct? Y/N"
  keys y
  wait_for "Created?"
  keys y
  wait_for "All files are successfully copied to C:\\TALLIX"
  keys Enter
  wait_for "[exit 0]"
  [ -x "$ROOT/srv$n/pc/TALLIX/log-in" ] || fail "example $n: nothing installed: $(cat "$ROOT/example$n.sh")"
done
echo "the install examples work as printed"
