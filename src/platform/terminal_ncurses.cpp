// The terminal for users: the screen model drawn with ncursesw, keys turned
// into the PC's codes, the mouse from the terminal's reports.
#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <langinfo.h>
#include <ncurses.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/program.h"
#include "platform/screen.h"
#include "platform/terminal.h"

namespace platform::terminal {

namespace {
// Codes given to sequences taught with define_key: ALT letters, ALT F10.
constexpr int kAltLetterBase = KEY_MAX + 1;
constexpr int kAltF10Code = KEY_MAX + 64;

struct CursesKey {
  int code;
  uint8_t scan;
};
constexpr CursesKey kCursesKeys[] = {
    {KEY_UP, 72},    {KEY_DOWN, 80},  {KEY_LEFT, 75},  {KEY_RIGHT, 77}, {KEY_HOME, 71},
    {KEY_END, 79},   {KEY_PPAGE, 73}, {KEY_NPAGE, 81}, {KEY_IC, 82},    {KEY_DC, 83},
    {KEY_BTAB, 15},  {kAltF10Code, 113},
};

// PC colour number to the terminal's (the PC swaps red and blue).
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
constexpr int kPcToSgr[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool gActive = false;
bool gUtf8 = false;
bool gColour = false;
bool gMouse = false;
bool gTooSmall = false;
bool gForceRedraw = true;
uint64_t gDrawn = ~0ull;
std::deque<uint8_t> gPending;
MouseReading gMouseState;
bool gReleasePending = false;  // a click reported as press and release at once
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
    case 218: case 201: case 213: case 214: return ACS_ULCORNER;
    case 191: case 187: case 184: case 183: return ACS_URCORNER;
    case 192: case 200: case 212: case 211: return ACS_LLCORNER;
    case 217: case 188: case 190: case 189: return ACS_LRCORNER;
    case 196: case 205: return ACS_HLINE;
    case 179: case 186: return ACS_VLINE;
    case 195: case 204: case 198: case 199: return ACS_LTEE;
    case 180: case 185: case 181: case 182: return ACS_RTEE;
    case 194: case 203: case 209: case 210: return ACS_TTEE;
    case 193: case 202: case 207: case 208: return ACS_BTEE;
    case 197: case 206: case 215: case 216: return ACS_PLUS;
    case 176: case 177: case 178: return ACS_CKBOARD;
    case 219: return ACS_BLOCK;
    default: return 0;
  }
}

void drawCell(int row, int col, const Cell& c) {
  short pair;
  attr_t a = cellAttributes(c.attr, pair);
  if (gUtf8) {
    wchar_t w[2] = {static_cast<wchar_t>(cp437ToUnicode(c.ch)), 0};
    cchar_t cc;
    setcchar(&cc, w, a, pair, nullptr);
    mvadd_wch(row, col, &cc);
    return;
  }
  chtype ch = acsFor(c.ch);
  if (ch == 0) ch = static_cast<unsigned char>(cp437ToAscii(c.ch));
  mvaddch(row, col, ch | a | COLOR_PAIR(pair));
}

bool tooSmall() { return LINES < kScreenRows || COLS < kScreenColumns; }

// Below 80 x 25 the program waits, whatever it was about to do, until the
// terminal is large enough; keys and mouse reports meanwhile are dropped.
void waitWhileTooSmall() {
  if (!tooSmall()) return;
  gTooSmall = true;
  while (tooSmall() && !stopRequested()) {
    erase();
    mvaddstr(0, 0, "TALLIX needs a terminal of at least 80 x 25.");
    mvaddstr(1, 0, "Please make this one larger.");
    refresh();
    timeout(100);
    wint_t ch;
    if (get_wch(&ch) != ERR) gReleasePending = false;
  }
  gMouseState.buttons = 0;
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

void enableMouseMotion(bool on) {
  if (!gMouse) return;
  std::fputs(on ? "\033[?1003h" : "\033[?1003l", stdout);
  std::fflush(stdout);
}

void updateMouse() {
  MEVENT ev;
  if (getmouse(&ev) != OK) return;
  gMouseState.x = static_cast<uint16_t>(ev.x * 8);
  gMouseState.y = static_cast<uint16_t>(ev.y * 8);
  mmask_t b = ev.bstate;
  if (b & (BUTTON1_PRESSED)) gMouseState.buttons |= 1;
  if (b & (BUTTON3_PRESSED)) gMouseState.buttons |= 2;
  if (b & BUTTON1_RELEASED) gMouseState.buttons &= ~1;
  if (b & BUTTON3_RELEASED) gMouseState.buttons &= ~2;
  if (b & (BUTTON1_CLICKED | BUTTON3_CLICKED)) {
    gMouseState.buttons |= (b & BUTTON1_CLICKED) ? 1 : 2;
    gReleasePending = true;
  }
}

void queueExtended(uint8_t scan) {
  gPending.push_back(0);
  gPending.push_back(scan);
}

// One terminal input turned into PC key bytes in gPending.
void translate(int result, wint_t ch) {
  if (result == KEY_CODE_YES) {
    int code = static_cast<int>(ch);
    if (code == KEY_MOUSE) return updateMouse();
    if (code == KEY_RESIZE) {
      gForceRedraw = true;
      return;
    }
    if (code == KEY_BACKSPACE) return gPending.push_back(8);
    if (code == KEY_ENTER) return gPending.push_back(13);
    if (code >= kAltLetterBase && code < kAltLetterBase + 26)
      return queueExtended(altScanCode(static_cast<char>('A' + code - kAltLetterBase)));
    for (const CursesKey& k : kCursesKeys)
      if (k.code == code) return queueExtended(k.scan);
    for (int n = 1; n <= 10; ++n) {
      if (code == KEY_F(n)) return queueExtended(static_cast<uint8_t>(58 + n));
      if (code == KEY_F(12 + n)) return queueExtended(static_cast<uint8_t>(83 + n));
      if (code == KEY_F(24 + n)) return queueExtended(static_cast<uint8_t>(93 + n));
      if (code == KEY_F(48 + n)) return queueExtended(static_cast<uint8_t>(103 + n));
    }
    return;  // keys the PC has no code for
  }
  if (ch == 127) return gPending.push_back(8);
  if (ch == 0) return queueExtended(3);  // Ctrl-Space, as the PC's Ctrl-2
  if (ch < 32) return gPending.push_back(static_cast<uint8_t>(ch));
  int c = unicodeToCp437(static_cast<char32_t>(ch));
  if (c > 0) gPending.push_back(static_cast<uint8_t>(c));
}

void printScreenAfterEnd() {
  const Screen& s = screen();
  std::string out = "\033[0m\033[H\033[2J";
  int last = -1;
  for (int r = 0; r < kScreenRows; ++r) {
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
      if (gUtf8) {
        appendUtf8(out, cp437ToUnicode(cell.ch));
      } else {
        char a = cp437ToAscii(cell.ch);
        out += a;
      }
    }
    if (r + 1 < kScreenRows) {
      out += "\033[0m\r\n";
      last = -1;
    }
  }
  out += "\033[0m\033[" + std::to_string(s.cursorY) + ";" + std::to_string(s.cursorX) + "H";
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

void startCurses() {
  initscr();
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  set_escdelay(25);
  gColour = has_colors() && !noColorSetting();
  if (gColour) start_color();
  std::memset(gPairs, 0, sizeof gPairs);
  for (int i = 0; i < 26; ++i) {
    char seq[3] = {27, static_cast<char>('a' + i), 0};
    define_key(seq, kAltLetterBase + i);
    seq[1] = static_cast<char>('A' + i);
    define_key(seq, kAltLetterBase + i);
  }
  define_key("\033[21;3~", kAltF10Code);
  mouseinterval(0);
  gMouse = mousemask(ALL_MOUSE_EVENTS | REPORT_MOUSE_POSITION, nullptr) != 0;
  enableMouseMotion(true);
  gActive = true;
  gForceRedraw = true;
}
}  // namespace

void start() {
  std::setlocale(LC_ALL, "");
  gUtf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  if (!isatty(0) || !isatty(1)) {
    std::fputs("TALLIX programs need a terminal.\n", stderr);
    std::exit(1);
  }
  startCurses();
  // Nothing happens before the person can see it.
  waitWhileTooSmall();
}

void finish(int, bool showScreen) {
  if (!gActive) return;
  enableMouseMotion(false);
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
    timeout(waitMs);
    wint_t ch = 0;
    int result = get_wch(&ch);
    if (result == ERR) return std::nullopt;
    translate(result, ch);
    if (gPending.empty()) return std::nullopt;
  }
}

void ringBell() {
  if (gActive) beep();
}

void pause(int milliseconds) {
  present();
  for (int left = milliseconds; left > 0 && !stopRequested(); left -= 20) napms(left < 20 ? left : 20);
}

int preferredVideoMode() { return gColour ? 3 : 7; }

bool mouseAvailable() { return gMouse; }

MouseReading mouse() {
  // Read what the terminal has reported so far, keeping keys for later.
  if (gActive) {
    present();
    timeout(0);
    wint_t ch;
    int result;
    while ((result = get_wch(&ch)) != ERR) translate(result, ch);
  }
  MouseReading r = gMouseState;
  if (gReleasePending) {
    gReleasePending = false;
    gMouseState.buttons = 0;
  }
  return r;
}

void setMouseReference(uint16_t x, uint16_t y) {
  gMouseState.x = x;
  gMouseState.y = y;
}

void releaseForChild() {
  if (!gActive) return;
  enableMouseMotion(false);
  endwin();
}

void waitForKeyOverChildScreen(std::string_view prompt) {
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
  while (!stopRequested() && poll(&in, 1, 100) == 0) {
  }
  // The rest of a key's sequence (an arrow is three bytes) goes with it.
  napms(30);
  tcflush(0, TCIFLUSH);
  tcsetattr(0, TCSANOW, &saved);
}

void reclaimAfterChild() {
  if (!gActive) return;
  refresh();
  enableMouseMotion(true);
  gForceRedraw = true;
  present();
}


}  // namespace platform::terminal
