// The headless terminal for scenario tests. Keys come from standard input as
// a script: plain characters are themselves ("\n" is Return), and braces name
// keys and commands: {F10} {AltF10} {AltL} {Esc} {Enter} {Up} ... (keys.cpp),
// {mouse X Y B} sets the driver's position and buttons, {report BYTES} is
// what a terminal sends of the mouse (X10 or SGR reports with their ESC), read
// as the terminal for users reads it, {snap LABEL} records
// the screen, {idle} is a pause of the person typing (a poll for a waiting
// key finds none, so type-ahead is not dropped), {{} is a brace. Standard input is read a byte at a
// time, so a child program started by the suite reads on where its parent stopped. Screens go to
// the file named by TALLIX_SCREEN_LOG. When the script runs out while the program waits for a key,
// the screen is recorded and the program ends with exit code 99. Pauses take no time.
// TALLIX_HEADLESS_MOUSE=0 hides the mouse. TALLIX_HEADLESS_SHOWN=1 records the
// screen, labelled "shown", each time a program draws it before a long step.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "platform/terminal.h"

namespace platform::terminal {

namespace {
enum class TokenKind { none, keys, mouse, report, snap, idle };
struct Token {
  TokenKind kind = TokenKind::none;
  std::deque<uint8_t> bytes;
  MouseReading mouse;
  std::string label;
  int rawLength = 0;  // bytes of standard input it took
};

// Process-wide: the one script, read from standard input.
Token gLookahead;
std::deque<uint8_t> gKeyBytes;
MouseReading gMouse;
MouseTracker gTracker;  // the reports given so far
bool gFromReports = false;
bool gReportUnread = false;  // the key check took a report: the next reading sees it
bool gMousePresent = true;
int gBells = 0;
long gPausedMs = 0;
int64_t gIdleMs = 0;  // a second for each {idle}
bool gEndOfScript = false;

bool readByte(uint8_t& b, int& raw) {
  if (::read(0, &b, 1) != 1) return false;
  ++raw;
  return true;
}

std::string programName() {
  char path[4096];
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "program";
  path[n] = 0;
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// One character of UTF-8 text, as code page 437.
int utf8Char(uint8_t first, int& raw) {
  if (first < 0x80) return first;
  int extra = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : 1;
  char32_t u = first & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    uint8_t b;
    if (!readByte(b, raw)) return -1;
    u = (u << 6) | (b & 0x3F);
  }
  return unicodeToCp437(u);
}

Token parseBraces(int& raw) {
  Token t;
  std::string name;
  uint8_t b;
  while (readByte(b, raw) && b != '}') name += static_cast<char>(b);
  if (name == "{") {
    t.kind = TokenKind::keys;
    t.bytes = {'{'};
    return t;
  }
  if (name.rfind("mouse ", 0) == 0) {
    unsigned x = 0, y = 0, buttons = 0;
    std::sscanf(name.c_str() + 6, "%u %u %u", &x, &y, &buttons);
    t.kind = TokenKind::mouse;
    t.mouse = {static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(buttons)};
    return t;
  }
  if (name.rfind("report ", 0) == 0) {
    t.kind = TokenKind::report;
    t.bytes.assign(name.begin() + 7, name.end());
    return t;
  }
  if (name == "idle") {
    t.kind = TokenKind::idle;
    return t;
  }
  if (name == "snap" || name.rfind("snap ", 0) == 0) {
    t.kind = TokenKind::snap;
    t.label = name.size() > 5 ? name.substr(5) : "snap";
    return t;
  }
  std::vector<uint8_t> key = pcKeyByName(name);
  if (key.empty()) {
    std::fprintf(stderr, "headless: unknown key {%s}\n", name.c_str());
    std::exit(98);
  }
  t.kind = TokenKind::keys;
  t.bytes.assign(key.begin(), key.end());
  return t;
}

// Fills the lookahead with the next token; false at the end of the script.
bool peekToken() {
  if (gLookahead.kind != TokenKind::none) return true;
  if (gEndOfScript) return false;
  for (;;) {
    int raw = 0;
    uint8_t b;
    if (!readByte(b, raw)) {
      gEndOfScript = true;
      return false;
    }
    Token t;
    if (b == '\r') continue;
    if (b == '{') {
      t = parseBraces(raw);
    } else if (b == '\n') {
      t.kind = TokenKind::keys;
      t.bytes = {13};
    } else {
      int c = utf8Char(b, raw);
      if (c < 0) continue;
      t.kind = TokenKind::keys;
      t.bytes = {static_cast<uint8_t>(c)};
    }
    t.rawLength = raw;
    gLookahead = std::move(t);
    return true;
  }
}

void writeSnapshot(const std::string& label) {
  const char* path = std::getenv("TALLIX_SCREEN_LOG");
  if (!path || !*path) return;
  FILE* f = std::fopen(path, "a");
  if (!f) return;
  const Screen& s = screen();
  std::fprintf(f, "screen %s %s\n", programName().c_str(), label.c_str());
  std::string dir = currentDirectory(currentDrive());
  std::fprintf(f, "cursor %d %d bells %d paused %ld mode %d dir %s\n", s.cursorX, s.cursorY, gBells,
               gPausedMs, s.videoMode, dir.c_str());
  for (const auto& row : s.cells) {
    for (const Cell& c : row) std::fprintf(f, "%02x", c.ch);
    std::fputc('\n', f);
  }
  for (const auto& row : s.cells) {
    for (const Cell& c : row) std::fprintf(f, "%02x", c.attr);
    std::fputc('\n', f);
  }
  std::fprintf(f, "end\n");
  std::fclose(f);
}

// A mouse token of the lookahead becomes the driver's state.
void takeMouseToken() {
  if (gLookahead.kind == TokenKind::mouse) {
    gMouse = gLookahead.mouse;
    gFromReports = false;
  } else {
    const std::vector<uint8_t> bytes(gLookahead.bytes.begin(), gLookahead.bytes.end());
    std::vector<TerminalInput> inputs;
    (void)decodeTerminalInput(bytes, false, TextEncoding::utf8, inputs);
    for (const TerminalInput& i : inputs)
      if (i.isMouse) gTracker.apply(i.mouse);
    gFromReports = true;
  }
  gLookahead = Token{};
}

bool mouseToken() {
  return gLookahead.kind == TokenKind::mouse || gLookahead.kind == TokenKind::report;
}

// Applies snapshot commands and, when allowed, one mouse token.
void applyCommands(bool takeMouse) {
  while (peekToken()) {
    if (gLookahead.kind == TokenKind::snap) {
      writeSnapshot(gLookahead.label);
      gLookahead = Token{};
    } else if (takeMouse && mouseToken()) {
      takeMouseToken();
      gReportUnread = gFromReports;
      return;
    } else {
      return;
    }
  }
}
}  // namespace

std::string start() {
  const char* m = std::getenv("TALLIX_HEADLESS_MOUSE");
  gMousePresent = !(m && std::strcmp(m, "0") == 0);
  return {};
}

void finish(int exitCode, bool) {
  writeSnapshot("exit " + std::to_string(exitCode));
}

std::optional<uint8_t> pollKey(int) {
  for (;;) {
    if (!gKeyBytes.empty()) {
      uint8_t b = gKeyBytes.front();
      gKeyBytes.pop_front();
      return b;
    }
    applyCommands(true);
    if (gLookahead.kind == TokenKind::keys) {
      gKeyBytes = std::move(gLookahead.bytes);
      gLookahead = Token{};
      continue;
    }
    if (gLookahead.kind == TokenKind::idle) {
      gLookahead = Token{};
      gIdleMs += 1000;
      return std::nullopt;
    }
    if (gEndOfScript) {
      writeSnapshot("keys-exhausted");
      std::exit(99);
    }
    return std::nullopt;
  }
}

void ringBell() {
  ++gBells;
}
void pause(int milliseconds) {
  gPausedMs += milliseconds;
  // The screen drawn before a long step (showScreen), for tests of what a
  // person sees while it runs.
  const char* recordShown = std::getenv("TALLIX_HEADLESS_SHOWN");
  if (milliseconds == 0 && recordShown != nullptr && *recordShown == '1') writeSnapshot("shown");
}

int64_t steadyMs() {
  return gPausedMs + gIdleMs;
}

int preferredVideoMode() {
  const char* noColor = std::getenv("NO_COLOR");
  return noColor && *noColor ? 7 : 3;
}

bool mouseAvailable() {
  return gMousePresent;
}

MouseReading mouse() {
  // Snapshots wait for the next key wait, where the screen is the one shown.
  // Each report is read once on its own, as a terminal's come between two
  // readings.
  if (gMousePresent && !gReportUnread && peekToken() && mouseToken()) takeMouseToken();
  gReportUnread = false;
  if (gFromReports) gMouse = gTracker.read();
  return gMouse;
}

void setMouseReference(uint16_t x, uint16_t y) {
  gMouse.x = x;
  gMouse.y = y;
  gTracker.setPosition(x, y);
}

void releaseForChild() {
  // Give the child the script from the first byte the program has not used.
  if (gLookahead.kind != TokenKind::none) {
    ::lseek(0, -gLookahead.rawLength, SEEK_CUR);
    gLookahead = Token{};
  }
  gEndOfScript = false;
}

void reclaimAfterChild() {
  gEndOfScript = false;
}

void waitForKeyOverChildScreen(std::string_view, int timeoutMs) {
  gEndOfScript = false;
  for (;;) {
    // With a limit, anything but a key next (a pause, the end) is the time
    // running out.
    if (timeoutMs >= 0) {
      applyCommands(false);
      if (!peekToken() || gLookahead.kind != TokenKind::keys) {
        if (gLookahead.kind == TokenKind::idle) {
          gLookahead = Token{};
          gIdleMs += 1000;
        }
        gPausedMs += timeoutMs;
        return;
      }
    }
    if (const std::optional<uint8_t> key = pollKey(0)) {
      if (*key == 0) (void)pollKey(0);  // an extended key's second byte
      return;
    }
  }
}

void resetForTests() {
  gLookahead = Token{};
  gKeyBytes.clear();
  gMouse = MouseReading{};
  gTracker = MouseTracker{};
  gFromReports = false;
  gReportUnread = false;
  gMousePresent = true;
  gBells = 0;
  gPausedMs = 0;
  gIdleMs = 0;
  gEndOfScript = false;
}

}  // namespace platform::terminal
