#!/usr/bin/env bash
# The README's shared office, run as printed with real Unix users made for
# the test: two members log on and off at the same time through their
# login shells (su -) in 80 x 25 panes, each closes only their own entry,
# neither can touch the other's files or the programs, a clock correction
# offered to one moves no one's stamps, and a user outside the group writes
# nothing. Only /srv/tallix, the group and the users' names become the
# test's own.
BIN=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.sh"
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root to make users"; exit 77; }
for tool in useradd userdel groupadd su setpriv getent; do
  command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done

chmod 755 "$ROOT"
tag=s$$
group=${tag}off ann=${tag}ann bob=${tag}bob eve=${tag}eve
removeUsers() {
  # Their login shells end with the panes; -f for one still on its way out.
  t kill-server 2>/dev/null || true
  for u in "$ann" "$bob" "$eve"; do userdel -f "$u" 2>/dev/null || true; done
  groupdel "$group" 2>/dev/null || true
  cleanup
}
trap removeUsers EXIT
for u in "$ann" "$bob" "$eve"; do
  useradd -m -d "$ROOT/home/$u" -s /bin/sh "$u"
done
# Each member's clock and umask for the test, before the README's line.
printf 'export TALLIX_CLOCK="2026-12-20 09:00:00"\n' >"$ROOT/home/$ann/.profile"
printf 'umask 022\nexport TALLIX_CLOCK="2026-12-20 00:30:00"\n' >"$ROOT/home/$bob/.profile"
chown "$ann" "$ROOT/home/$ann/.profile"
chown "$bob" "$ROOT/home/$bob/.profile"

# The README's example: the indented lines after its heading, up to the
# first paragraph after them.
example=$(awk '/^## A shared office/ { on = 1; next } on && /^    / { print; seen = 1; next }
               on && seen && /^[^ ]/ { exit }' "$SOURCE/README.md" | sed 's/^    //')
grep -q -- "--share office" <<<"$example" || fail "no shared office example in the README"
mkdir -p "$ROOT/tree"
ln -s "$(dirname "$BIN")" "$ROOT/tree/build"
prefix=$ROOT/srv/tallix
{
  echo "set -e; cd '$ROOT/tree'"
  sed -e "s|/srv/tallix|$prefix|g" -e "s/\boffice\b/$group/g" -e "s/\bann\b/$ann/g" \
    -e "s/\bbob\b/$bob/g" <<<"$example"
} >"$ROOT/example.sh"
bash "$ROOT/example.sh" >"$ROOT/example.out" 2>&1 || fail "the example: $(cat "$ROOT/example.out")"
suite=$prefix/bin
open=$suite/shared/open
[ -d "$open" ] || fail "no shared/open after the example: $(cat "$ROOT/example.out")"
# Commands of use 1, so that each member's LOGS1.BAT is there too.
"$suite/tallycfg" "$suite/LOGS.CNF" --name Ann --name Bob --use Budget --use Letters \
  --desktop '1:echo budget day' >/dev/null

# Ann logs on through her login shell.
start_pane -- su - "$ann"
wait_for "<- Names"
sleep 0.3
keys F10
wait_for "budget day"
[ -f "$open/$ann.tmp" ] || fail "no open entry of Ann's"
annEntry=$(hex "$open/$ann.tmp")

# Bob, at the same time, in his own pane: his LOG-IN does not offer to log
# Ann off. His clock reads 00:30: the offer to set it answers that the
# host's administrator does.
start_second_pane bob -- su - "$bob"
PANE=bob wait_for "The hour is OO"
PANE=bob keys y
PANE=bob wait_for "its administrator"
PANE=bob keys Enter
# LOG-IN checks the clock again before its pick screen.
PANE=bob wait_until 10 sh -c "tmux -S '$TMUX_SOCKET' capture-pane -p -t bob | grep -q 'its administrator'" &&
  :
PANE=bob wait_for "The hour is OO"
PANE=bob keys n
PANE=bob wait_for "<- Names"
PANE=bob shows "is already" && fail "Bob's log-in offered to log Ann off"
sleep 0.3  # the pick loop drops keys typed ahead of its screen
PANE=bob keys Right
sleep 0.3
PANE=bob keys F10
PANE=bob wait_for "budget day"
[ -f "$open/$bob.tmp" ] || fail "no open entry of Bob's"
[ "$(hex "$open/$ann.tmp")" = "$annEntry" ] || fail "Bob's log-on changed Ann's entry"
[ ! -e "$suite/logs.clk" ] && [ ! -e "$suite/shared/logs.clk" ] || fail "a clock file was written"

# Bob's umask 022 left every shared file the group's to write.
for f in "$suite/shared/logs.lck" "$suite/shared/logs.aud"; do
  [ "$(stat -c %G "$f")" = "$group" ] && [ $(($(stat -c '%#a' "$f") & 060)) -eq 48 ] ||
    fail "$f is $(stat -c '%U:%G %a' "$f")"
done
[ "$(stat -c %a "$open/$ann.tmp")" = 640 ] || fail "Ann's entry is $(stat -c %a "$open/$ann.tmp")"

# What Bob may not do to Ann, to the programs or to the configuration.
asBob() { setpriv --reuid="$bob" --regid="$bob" --init-groups sh -c "$1" 2>/dev/null; }
asBob "rm -f '$open/$ann.tmp'" || true; [ -f "$open/$ann.tmp" ] || fail "Bob removed Ann's entry"
asBob "rm -f '$open/$ann.bat'" || true; [ -f "$open/$ann.bat" ] || fail "Bob removed Ann's LOGS1.BAT"
asBob ": >'$open/$ann.tmp'" && fail "Bob wrote Ann's entry"
asBob ": >'$open/$ann.bat'" && fail "Bob wrote Ann's LOGS1.BAT"
asBob "cp '$open/$bob.tmp' '$open/x' && mv -f '$open/x' '$open/$ann.tmp'" &&
  fail "Bob replaced Ann's entry"
asBob "rm -f '$open/x'" || true
asBob ": >>'$suite/log-in'" && fail "Bob wrote the programs"
asBob ": >>'$suite/LOGS.CNF'" && fail "Bob wrote LOGS.CNF"
asBob "mv '$suite/log-in' '$suite/x'" && fail "Bob renamed a program"
[ "$(hex "$open/$ann.tmp")" = "$annEntry" ] || fail "Ann's entry changed"

# The manager sees both.
who=$("$suite/tallysum" who)
grep -q "^$ann  *Ann  *Budget  *2026-12-20 09:00:00" <<<"$who" || fail "tallysum who: $who"
grep -q "^$bob  *Bob  *Budget  *2026-12-20 00:30:00" <<<"$who" || fail "tallysum who: $who"

# ready WHO: the pane's shell takes keys again (keys typed while a program
# ends are dropped with its input).
ready() {
  local mark="ready-$RANDOM" i
  for i in 1 2 3 4 5 6 7 8 9 10; do
    keys "echo $mark" Enter
    wait_until 1 sh -c "tmux -S '$TMUX_SOCKET' capture-pane -p -t '${PANE:-e2e}' | grep -qx '$mark'" &&
      return 0
  done
  fail "$1's shell takes no keys"
}

# Each log-off closes its own entry and no one else's.
keys "TALLIX_CLOCK='2026-12-20 10:15:00' $suite/log-off" Enter
wait_for "OFF:  Dec 20,2026  10:15:00"
ready Ann
[ ! -e "$open/$ann.tmp" ] || fail "Ann's entry is still open"
[ "$(hex "$open/$bob.tmp")" != "" ] || fail "Ann's log-off closed Bob's entry"
[ "$(stat -c %s "$suite/shared/logs.prm")" = 73 ] || fail "Ann's log-off appended not one entry"
PANE=bob keys "TALLIX_CLOCK='2026-12-20 11:00:00' $suite/log-off" Enter
PANE=bob wait_for "OFF:  Dec 20,2026  11:00:00"
PANE=bob ready Bob
[ ! -e "$open/$bob.tmp" ] || fail "Bob's entry is still open"
ledger=$("$suite/tallysum" report --format csv)
grep -q "Ann,Budget,.*2026-12-20,09:00:00,2026-12-20,10:15:00" <<<"$ledger" ||
  grep -q "Ann.*09:00:00.*10:15:00" <<<"$ledger" || fail "Ann's entry in the ledger: $ledger"
grep -q "Bob.*00:30:00.*11:00:00" <<<"$ledger" || fail "Bob's entry in the ledger: $ledger"

# The journal names who appended each entry.
journal=$("$suite/tallylog" journal)
grep -q "$ann .*append" <<<"$journal" || fail "no append of Ann's in the journal: $journal"
grep -q "$bob .*append" <<<"$journal" || fail "no append of Bob's in the journal: $journal"

# A link or a FIFO that Bob puts under Ann's open-entry name while she has
# none: her LOG-IN refuses it and changes nothing, outside the suite least.
printf 'kept\n' >"$ROOT/outside"
chmod 666 "$ROOT/outside"
for plant in "ln -s '$ROOT/outside' '$open/$ann.tmp'" "mkfifo -m 666 '$open/$ann.tmp'"; do
  asBob "$plant" || fail "Bob could not plant: $plant"
  keys "TALLIX_CLOCK='2026-12-21 09:00:00' $suite/log-in; echo refused-\$?" Enter
  wait_for "refused-1"
  shows "nothing was changed" || fail "no refusal of $plant"
  shows "shared/open/$ann.tmp is" || fail "the refusal does not name the file"
  [ "$(cat "$ROOT/outside")" = kept ] || fail "written outside the suite through $plant"
  asBob "rm -f '$open/$ann.tmp'" || fail "Bob could not remove his own file"
  keys clear Enter
  ready "$plant"
done

# Someone outside the group: told so, nothing written.
before=$(find "$suite" -printf '%p %s %T@\n' | sort)
out=$(setpriv --reuid="$eve" --regid="$eve" --init-groups env TALLIX_CLOCK="2026-12-20 12:00:00" \
  "$suite/log-off" 2>&1 </dev/null) && fail "log-off outside the group ended well: $out"
grep -q "not a member of group $group" <<<"$out" || fail "outside the group: $out"
[ "$(find "$suite" -printf '%p %s %T@\n' | sort)" = "$before" ] || fail "a file changed for eve"
echo "the shared office works as the README shows it"
