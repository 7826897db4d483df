// The terminal for users: the screen model drawn with ncursesw, keys turned
// into the PC's codes, the mouse from the terminal's reports.
#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <ncurses.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/program.h"
#include "platform/screen.h"
#include "platform/terminal.h"

// Last: its capability names are macros.
#include <term.h>
#undef buttons

namespace platform::terminal {

namespace {
// The rest of a sequence comes at once; a lone ESC waits this long to be
// the Escape key.
constexpr int kSequenceWaitMs = 25;
constexpr size_t kMaxUndecoded = 4096;

// PC colour number to the terminal's (the PC swaps red and blue).
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
constexpr int kPcToSgr[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Process-wide: the one terminal and what it was found to offer.
bool gActive = false;
TextEncoding gEncoding = TextEncoding::utf8;
bool gColour = false;
bool gMouse = false;
bool gTooSmall = false;
bool gForceRedraw = true;
uint64_t gDrawn = ~0ull;
bool gAtExitSet = false;
std::vector<uint8_t> gInput;   // bytes from the terminal, not decoded yet
std::deque<uint8_t> gPending;  // PC key bytes decoded from them
MouseTracker gPointer;         // what the terminal reported of the mouse
short gPairs[16][8];

bool noColorSetting() {
  const char* v = std::getenv("NO_COLOR");
  return v && *v;
}

attr_t cellAttributes(uint8_t attr, short& pair) {
  int fg = attr & 0x0f, bg = (attr >> 4) & 7;
  attr_t a = (attr & 0x80) ? A_BLINK : A_NORMAL;
  pair = 0;
  // Mode 7, or a pair the terminal does not have: the monochrome attributes.
  const bool wide = COLORS >= 16;
  const int wanted = wide ? 1 + fg + 16 * bg : 1 + (fg & 7) + 8 * bg;
  if (screen().videoMode == 7 || wanted >= COLOR_PAIRS) {
    if (bg != 0) a |= A_REVERSE;
    if (fg & 8) a |= A_BOLD;
    return a;
  }
  if (wide) {
    if (gPairs[fg][bg] == 0) {
      short n = static_cast<short>(wanted);
      init_pair(n, static_cast<short>(kPcToCurses[fg & 7] + ((fg & 8) ? 8 : 0)), kPcToCurses[bg]);
      gPairs[fg][bg] = n;
    }
  } else {
    if (gPairs[fg & 7][bg] == 0) {
      short n = static_cast<short>(wanted);
      init_pair(n, kPcToCurses[fg & 7], kPcToCurses[bg]);
      gPairs[fg & 7][bg] = n;
    }
    if (fg & 8) a |= A_BOLD;
    fg &= 7;
  }
  pair = gPairs[fg][bg];
  return a;
}

chtype acsFor(uint8_t ch) {
  switch (ch) {
    case 218:
    case 201:
    case 213:
    case 214:
      return ACS_ULCORNER;
    case 191:
    case 187:
    case 184:
    case 183:
      return ACS_URCORNER;
    case 192:
    case 200:
    case 212:
    case 211:
      return ACS_LLCORNER;
    case 217:
    case 188:
    case 190:
    case 189:
      return ACS_LRCORNER;
    case 196:
    case 205:
      return ACS_HLINE;
    case 179:
    case 186:
      return ACS_VLINE;
    case 195:
    case 204:
    case 198:
    case 199:
      return ACS_LTEE;
    case 180:
    case 185:
    case 181:
    case 182:
      return ACS_RTEE;
    case 194:
    case 203:
    case 209:
    case 210:
      return ACS_TTEE;
    case 193:
    case 202:
    case 207:
    case 208:
      return ACS_BTEE;
    case 197:
    case 206:
    case 215:
    case 216:
      return ACS_PLUS;
    case 176:
    case 177:
    case 178:
      return ACS_CKBOARD;
    case 219:
      return ACS_BLOCK;
    default:
      return 0;
  }
}

// How a character of code page 437 is shown: as itself where the locale's
// encoding has it, else from the terminal's line-drawing set, else as the
// nearest ASCII. The live screen and the one left in the shell use the same.
struct Glyph {
  wchar_t wide = 0;  // 0: acs
  chtype acs = 0;
};
Glyph gGlyphs[256];

void chooseGlyphs() {
  for (int c = 0; c < 256; ++c) {
    const char32_t u = cp437ToUnicode(static_cast<uint8_t>(c));
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    Glyph& g = gGlyphs[c];
    g = Glyph{};
    if (u < 0x80 || std::wcrtomb(bytes, static_cast<wchar_t>(u), &state) != static_cast<size_t>(-1))
      g.wide = static_cast<wchar_t>(u);
    else if ((g.acs = acsFor(static_cast<uint8_t>(c))) == 0)
      g.wide = static_cast<unsigned char>(cp437ToAscii(static_cast<uint8_t>(c)));
    if (g.wide == 0 && g.acs == 0) g.wide = L' ';
  }
}

void drawCell(int row, int col, const Cell& c) {
  short pair;
  attr_t a = cellAttributes(c.attr, pair);
  const Glyph& g = gGlyphs[c.ch];
  if (g.wide == 0) {
    mvaddch(row, col, g.acs | a | COLOR_PAIR(pair));
    return;
  }
  wchar_t w[2] = {g.wide, 0};
  cchar_t cc;
  setcchar(&cc, w, a, pair, nullptr);
  mvadd_wch(row, col, &cc);
}

bool tooSmall() {
  return LINES < kScreenRows || COLS < kScreenColumns;
}

bool readTerminal(int waitMs);

// Below 80 x 25 the program waits, whatever it was about to do, until the
// terminal is large enough; keys and mouse reports meanwhile are dropped.
void waitWhileTooSmall() {
  if (!tooSmall()) return;
  gTooSmall = true;
  while (tooSmall() && !stopRequested()) {
    erase();
    const std::string now =
        "this one is " + std::to_string(COLS) + " x " + std::to_string(LINES) + ".";
    mvaddstr(0, 0, "TALLIX needs a terminal of at least 80 x 25;");
    mvaddstr(1, 0, now.c_str());
    mvaddstr(2, 0, "Please make it larger.");
    refresh();
    (void)readTerminal(100);
    gInput.clear();
  }
  gPointer.releaseButtons();
}

void present() {
  if (!gActive) return;
  waitWhileTooSmall();
  if (tooSmall()) return;  // a stop arrived while waiting
  if (gTooSmall) gForceRedraw = true;
  gTooSmall = false;
  const Screen& s = screen();
  if (!gForceRedraw && gDrawn == s.generation) return;
  if (gForceRedraw) clearok(stdscr, TRUE);
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c) drawCell(r, c, s.cells[r][c]);
  curs_set(s.cursorVisible ? 1 : 0);
  move(s.cursorY - 1, s.cursorX - 1);
  refresh();
  gDrawn = s.generation;
  gForceRedraw = false;
}

// ALT as ESC and the key (xterm's modes 1036 and 1039, which other terminals
// ignore), and the mouse: clicks, motion, reports in the SGR form.
void setModes(bool on) {
  std::string modes = on ? "\033[?1036h\033[?1039h" : "\033[?1036l\033[?1039l";
  if (gMouse)
    modes += on ? "\033[?1000h\033[?1003h\033[?1006h" : "\033[?1006l\033[?1003l\033[?1000l";
  std::fputs(modes.c_str(), stdout);
  std::fflush(stdout);
}

// Reads what the terminal has sent, waiting up to waitMs for the first byte.
bool readTerminal(int waitMs) {
  timeout(waitMs);
  int c = getch();
  if (c == ERR) return false;
  while (c != ERR) {
    if (c == KEY_RESIZE) {
      gForceRedraw = true;
    } else if (c >= 0 && c <= 0xFF) {
      gInput.push_back(static_cast<uint8_t>(c));
    }
    timeout(0);
    c = getch();
  }
  return true;
}

// Decodes the bytes read into PC keys and the mouse state. A sequence cut
// off waits a moment for its rest, then counts as it stands.
void decodeInput() {
  bool more = true;
  while (!gInput.empty()) {
    if (gInput.size() >= kMaxUndecoded) more = false;
    std::vector<TerminalInput> inputs;
    const size_t used = decodeTerminalInput(gInput, more, gEncoding, inputs);
    gInput.erase(gInput.begin(), gInput.begin() + static_cast<long>(used));
    for (const TerminalInput& t : inputs) {
      if (t.isMouse) {
        gPointer.apply(t.mouse);
      } else {
        gPending.insert(gPending.end(), t.key, t.key + t.keyLength);
      }
    }
    if (!gInput.empty()) more = readTerminal(kSequenceWaitMs);
  }
}

bool blank(const Screen& s) {
  for (const auto& row : s.cells)
    for (const Cell& c : row)
      if (c.ch != ' ' && c.ch != 0 && c.ch != 255) return false;
  return true;
}

std::string capability(const char* name) {
  const char* s = tigetstr(name);
  return s == nullptr || s == reinterpret_cast<char*>(-1) ? std::string() : std::string(s);
}

// The last screen again, on the terminal's normal screen, in the characters
// the live screen used. A blank one is not printed: the terminal is cleared
// in its own colours.
void printScreenAfterEnd() {
  const Screen& s = screen();
  const std::string enterAcs = capability("smacs"), leaveAcs = capability("rmacs");
  std::string out = "\033[0m\033[H\033[2J";
  int last = -1;
  bool inAcs = false;
  auto acsMode = [&](bool on) {
    if (on != inAcs) out += on ? enterAcs : leaveAcs;
    inAcs = on;
  };
  for (int r = 0; r < kScreenRows && !blank(s); ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      const Cell& cell = s.cells[r][c];
      if (cell.attr != last) {
        int fg = cell.attr & 0x0f, bg = (cell.attr >> 4) & 7;
        out += "\033[0";
        if (s.videoMode != 7) {
          out += ";" + std::to_string((fg & 8 ? 90 : 30) + kPcToSgr[fg & 7]);
          out += ";" + std::to_string(40 + kPcToSgr[bg]);
        } else {
          if (bg != 0) out += ";7";
          if (fg & 8) out += ";1";
        }
        if (cell.attr & 0x80) out += ";5";
        out += "m";
        last = cell.attr;
      }
      const Glyph& g = gGlyphs[cell.ch];
      if (g.wide == 0) {
        acsMode((g.acs & A_ALTCHARSET) != 0);
        out += static_cast<char>(g.acs & A_CHARTEXT);
      } else {
        acsMode(false);
        char bytes[MB_LEN_MAX];
        std::mbstate_t state{};
        const size_t n = std::wcrtomb(bytes, g.wide, &state);
        if (n != static_cast<size_t>(-1)) out.append(bytes, n);
      }
    }
    acsMode(false);
    if (r + 1 < kScreenRows) {
      out += "\033[0m\r\n";
      last = -1;
    }
  }
  // The shell goes on in the terminal's own colours.
  out += "\033[0m\033[" + std::to_string(s.cursorY) + ";" + std::to_string(s.cursorX) + "H";
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

// Why the terminal cannot show the 80 x 25 screen; empty when it can. Asked
// before anything is drawn.
std::string terminalTypeProblem() {
  const char* type = std::getenv("TERM");
  const std::string prefix = "TALLIX cannot show its screen: ";
  if (type == nullptr || *type == 0) return prefix + "TERM, the terminal's type, is not set.";
  int error = 0;
  if (setupterm(type, 1, &error) != OK) {
    if (error == -1) return prefix + "no terminal descriptions (terminfo) are installed.";
    return prefix + "TERM \"" + type + "\" is unknown here.";
  }
  const char* moveCursor = tigetstr("cup");
  const bool placesCursor = moveCursor != nullptr && moveCursor != reinterpret_cast<char*>(-1) &&
                            *moveCursor != 0 && tigetflag("hc") <= 0 && tigetflag("gn") <= 0;
  del_curterm(cur_term);
  cur_term = nullptr;
  if (!placesCursor) return prefix + "TERM \"" + type + "\" cannot place the cursor.";
  return {};
}

// The terminal's modes back however the program ends, also through exit().
void restoreAtExit() {
  if (!gActive) return;
  setModes(false);
  endwin();
  gActive = false;
}

void startCurses() {
  initscr();
  raw();
  noecho();
  nonl();
  // Keys are decoded here, not by ncurses: keypad stays off.
  meta(stdscr, TRUE);
  gColour = has_colors() && !noColorSetting();
  if (gColour) start_color();
  std::memset(gPairs, 0, sizeof gPairs);
  // Terminals that describe a mouse report it in the xterm way.
  const char* mouseKey = tigetstr("kmous");
  gMouse = mouseKey != nullptr && mouseKey != reinterpret_cast<char*>(-1) && *mouseKey != 0;
  chooseGlyphs();
  setModes(true);
  gActive = true;
  gForceRedraw = true;
  if (!gAtExitSet) std::atexit(restoreAtExit);
  gAtExitSet = true;
}
}  // namespace

std::string start() {
  // The characters' part of the locale only: LC_NUMERIC would put a comma
  // into a report's share of the computer's time.
  std::setlocale(LC_CTYPE, "");
  gEncoding = localeTextEncoding();
  if (!isatty(0) || !isatty(1)) return "TALLIX programs need a terminal.";
  if (const std::string problem = terminalTypeProblem(); !problem.empty()) return problem;
  startCurses();
  // Nothing happens before the person can see it.
  waitWhileTooSmall();
  return {};
}

void finish(int, bool showScreen) {
  if (!gActive) return;
  setModes(false);
  endwin();
  gActive = false;
  if (showScreen) printScreenAfterEnd();
}

std::optional<uint8_t> pollKey(int waitMs) {
  for (;;) {
    if (!gPending.empty()) {
      uint8_t b = gPending.front();
      gPending.pop_front();
      return b;
    }
    present();
    if (!readTerminal(waitMs)) return std::nullopt;
    decodeInput();
    if (gPending.empty()) return std::nullopt;
  }
}

void ringBell() {
  if (gActive) beep();
}

void pause(int milliseconds) {
  present();
  for (int left = milliseconds; left > 0 && !stopRequested(); left -= 20)
    napms(left < 20 ? left : 20);
}

int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int preferredVideoMode() {
  return gColour ? 3 : 7;
}

bool mouseAvailable() {
  return gMouse;
}

MouseReading mouse() {
  // Read what the terminal has reported so far, keeping keys for later.
  if (gActive) {
    present();
    if (readTerminal(0)) decodeInput();
  }
  return gPointer.read();
}

void setMouseReference(uint16_t x, uint16_t y) {
  gPointer.setPosition(x, y);
}

void releaseForChild() {
  if (!gActive) return;
  setModes(false);
  endwin();
}

void waitForKeyOverChildScreen(std::string_view prompt, int timeoutMs) {
  if (!gActive) return;
  std::fwrite(prompt.data(), 1, prompt.size(), stdout);
  std::fflush(stdout);
  termios saved;
  if (tcgetattr(0, &saved) != 0) return;
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(0, TCSANOW, &raw);
  pollfd in = {0, POLLIN, 0};
  for (int waited = 0; !stopRequested() && (timeoutMs < 0 || waited < timeoutMs); waited += 100)
    if (poll(&in, 1, 100) != 0) break;
  // The rest of a key's sequence (an arrow is three bytes) goes with it.
  napms(30);
  tcflush(0, TCIFLUSH);
  tcsetattr(0, TCSANOW, &saved);
}

void reclaimAfterChild() {
  if (!gActive) return;
  refresh();
  setModes(true);
  gForceRedraw = true;
  present();
}

}  // namespace platform::terminal
