#!/usr/bin/env bash
# The programs under locales other than UTF-8, built here with localedef (no
# system locale needed), in a terminal of our own (a pty) whose bytes are
# compared exactly. Latin-1: LOG-OFF's screen shows é and ½ as the locale's
# bytes, live and in the screen left in the shell, and the line drawing of
# the terminal where Latin-1 has no such character. C: the same line drawing,
# ASCII for the letters. ISO-8859-15: typed bytes are read in that encoding
# (0xBD is œ there, not ½; 0xA4 is €), so what code page 437 lacks is dropped.
# German: a report written through the menus keeps the point in its share.
BIN="$1"
source "$(dirname "$0")/lib.sh"
skip() {
  echo "SKIP: the locale end-to-end test: $*"
  exit 77
}
command -v localedef >/dev/null || skip "localedef is not installed (Debian's locales package)"
LOCALES="$ROOT/locales"
mkdir -p "$LOCALES"
for locale in en_US.ISO-8859-1 en_US.ISO-8859-15 de_DE.UTF-8; do
  localedef -i "${locale%.*}" -f "${locale#*.}" "$LOCALES/$locale" 2>"$ROOT/localedef.err" ||
    skip "localedef cannot build $locale: $(head -1 "$ROOT/localedef.err")"
done
cp "$BIN/tallysum" "$SUITE/"
"$BIN/tallycfg" "$SUITE/LOGS.CNF" --name Tom --use Games >/dev/null
# glibc's setlocale keeps the LOCPATH it split for good: not a leak of ours,
# for the sanitizers' build.
echo "leak:argz_add_sep" >"$ROOT/lsan.supp"

python3 - "$SUITE" "$ROOT" "$LOCALES" <<'EOF'
import fcntl, os, pty, re, select, struct, sys, termios, time

suite, root, locales = sys.argv[1:4]

def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)

def run(program, locale, keys=()):
    """The program in an 80 x 25 pty under the locale: what it sent, its exit."""
    env = dict(os.environ, TERM="xterm", LOCPATH=locales, LC_ALL=locale,
               LSAN_OPTIONS="suppressions=" + os.path.join(root, "lsan.supp"),
               TALLIX_DRIVES="C=" + root, TALLIX_CLOCK="1990-03-05 10:00:00")
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(suite)
        os.execve(program, [program], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    out, pending, started = b"", list(keys), time.time()
    while time.time() - started < 20:
        ready, _, _ = select.select([fd], [], [], 0.1)
        if ready:
            try:
                data = os.read(fd, 65536)
            except OSError:
                break
            if not data:
                break
            out += data
        elif pending and time.time() - started > 1:
            os.write(fd, pending.pop(0))
            time.sleep(0.3)
    _, status = os.waitpid(pid, 0)
    return out, os.waitstatus_to_exitcode(status)

def counted(text, n):
    b = text.encode("cp437")[:n]
    return bytes([len(b)]) + b + bytes(n - len(b))

def stamp(*fields):
    return bytes(fields[:2]) + struct.pack("<H", fields[2]) + bytes(fields[3:])

def open_entry():
    with open(os.path.join(suite, "LOGS.TMP"), "wb") as f:
        f.write(counted("Réseau½".ljust(8), 8) + stamp(5, 3, 1990, 9, 7, 3) +
                stamp(0, 0, 0, 0, 0, 0) + counted("Café".ljust(8), 8) +
                counted("Café über", 40))

def left_in_shell(out):
    """The screen printed after the end, its colours taken out, row by row."""
    at = out.rfind(b"\x1b[H\x1b[2J")
    if at < 0:
        fail("no screen left in the shell")
    rows = re.sub(rb"\x1b\[[0-9;]*m", b"", out[at + 7:]).split(b"\r\r\n")
    return out[:at], rows

# The terminal's line drawing (xterm's smacs and rmacs): a vertical line.
ACS_BAR = b"\x1b(0x\x1b(B"
for locale, name, use, comment in [
        ("en_US.ISO-8859-1", b"R\xe9seau\xbd", b"Caf\xe9", b"Caf\xe9 \xfcber"),
        ("C", b"Reseau?", b"Cafe", b"Cafe uber")]:
    open_entry()
    out, code = run("./log-off", locale)
    if code != 0:
        fail(f"{locale}: log-off ended with {code}")
    live, rows = left_in_shell(out)
    total = [r for r in rows if b"TOTAL TIME FOR" in r]
    want = (ACS_BAR + b" TOTAL TIME FOR: " + name + b"    Use: " + use + b"      " + ACS_BAR +
            b" " * 35)
    if total != [want]:
        fail(f"{locale}: the total's row left in the shell is {total!r}, not {want!r}")
    want = ACS_BAR + b" " + comment.ljust(42) + ACS_BAR + b" " * 35
    if want not in rows:
        fail(f"{locale}: no comment row {want!r} in {rows!r}")
    corner = b"\x1b(0m" + b"q" * 43 + b"j\x1b(B" + b" " * 35
    if corner not in rows:
        fail(f"{locale}: the frame's bottom is not drawn with the terminal's line drawing")
    if b"TOTAL TIME FOR: " + name not in live:
        fail(f"{locale}: the live screen did not show {name!r}")
    if re.search(rb"[\xc2-\xf4][\x80-\xbf]", live):
        fail(f"{locale}: UTF-8 sent to a terminal of another encoding")

# ISO-8859-15 typed into the comment: é is 0xE9 there too; €, œ and Œ
# (0xA4, 0xBD, 0xBC) are not in code page 437 and are dropped, where taking
# the bytes as Latin-1 would give ½ and ¼.
out, code = run("./log-in", "en_US.ISO-8859-15",
                [b"\x1b[A", b"Caf\xe9 \xa4\xbd\xbc!", b"\r", b"\x1b[21~"])
if code != 0:
    fail(f"log-in ended with {code}")
with open(os.path.join(suite, "logs.tmp"), "rb") as f:
    record = f.read()
if record[32:73] != counted("Café !", 40):
    fail(f"the comment typed under ISO-8859-15 is {record[32:73]!r}")

# ALT P, File, a name, a key after the word of the file written, ESC.
out, code = run("./tallysum", "de_DE.UTF-8",
                [b"\x1bp", b"\x1b[B", b"\x1b[B", b"\r", b"R.TXT\r", b"x", b"\x1b"])
if code != 0:
    fail(f"tallysum ended with {code}")
with open(os.path.join(suite, "R.TXT"), "rb") as f:
    report = f.read()
if not re.search(rb" 100\.0000  % of computer usage\r\n$", report):
    fail(f"the report's share under a German locale: {report[-60:]!r}")
EOF
