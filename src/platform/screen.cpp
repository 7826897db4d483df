/*
 * Keeps a text screen in memory as a grid of cells, with one window, cursor and colour shared by
 * the functions here. Cursor and window are absolute positions counted from 1, while the grid is
 * indexed from 0. Text passes through writeChar, which wraps and scrolls inside the window, and
 * changes to the picture or cursor move the generation counter on. A row holding a prompt can be
 * noted and blanked later, if it still stands there.
 */
#include "platform/screen.h"

#include <algorithm>
#include <string>

#include "platform/host_names.h"
#include "platform/terminal.h"

namespace platform {

namespace {
// Process-wide: the one screen of the terminal.
Screen gScreen;

void touch() {
  ++gScreen.generation;
}

// Rows are copied from the top down, so each is read before it is overwritten. A window of one row
// is simply blanked.
void scrollWindowUp() {
  Screen& s = gScreen;
  for (int y = s.winY1; y < s.winY2; ++y)
    for (int x = s.winX1; x <= s.winX2; ++x) s.cells[y - 1][x - 1] = s.cells[y][x - 1];
  for (int x = s.winX1; x <= s.winX2; ++x) s.cells[s.winY2 - 1][x - 1] = Cell{' ', s.attr};
}

void lineFeed() {
  Screen& s = gScreen;
  if (s.cursorY < s.winY2) {
    ++s.cursorY;
  } else {
    scrollWindowUp();
  }
}
}  // namespace

Screen& screen() {
  return gScreen;
}

namespace {
// The prompt is what stands left of the cursor; an answer echoed at the
// cursor is part of it.
struct PromptRow {
  int row = 0, x1 = 1, x2 = 0, before = 0;  // row 0: none; before: the cursor's column less 1
  Cell cells[kScreenColumns];
};
PromptRow gPrompt;

// Compares only the columns left of the noted cursor, so an echoed answer does not count as a
// change: with x1 = 1 and the cursor at column 12, columns 1 to 11 must match. A cursor at the
// window's left edge means no prompt, hence false.
bool samePromptRow() {
  if (gPrompt.before < gPrompt.x1) return false;
  for (int x = gPrompt.x1; x <= gPrompt.before; ++x) {
    const Cell& now = gScreen.cells[gPrompt.row - 1][x - 1];
    const Cell& then = gPrompt.cells[x - 1];
    if (now.ch != then.ch || now.attr != then.attr) return false;
  }
  return true;
}
}  // namespace

void notePromptRow() {
  const Screen& s = gScreen;
  gPrompt.row = s.cursorY;
  gPrompt.x1 = s.winX1;
  gPrompt.x2 = s.winX2;
  gPrompt.before = s.cursorX - 1;
  for (int x = s.winX1; x <= s.winX2; ++x) gPrompt.cells[x - 1] = s.cells[s.cursorY - 1][x - 1];
}

// Blanks the noted row across its window, answer included, but keeps the colours. A row since
// scrolled or overwritten is left alone; the note is dropped either way.
void clearAnsweredPrompt() {
  if (gPrompt.row == 0) return;
  if (samePromptRow()) {
    for (int x = gPrompt.x1; x <= gPrompt.x2; ++x) gScreen.cells[gPrompt.row - 1][x - 1].ch = ' ';
    touch();
  }
  gPrompt.row = 0;
}

void setVideoMode(int mode) {
  gPrompt.row = 0;  // the screen that held it is gone
  Screen& s = gScreen;
  s.videoMode = mode;
  s.attr = 7;
  for (auto& row : s.cells)
    for (auto& c : row) c = Cell{' ', 7};
  s.winX1 = 1, s.winY1 = 1, s.winX2 = kScreenColumns, s.winY2 = kScreenRows;
  s.cursorX = 1, s.cursorY = 1;
  s.cursorVisible = true;
  touch();
}

void window(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x2 > kScreenColumns || y2 > kScreenRows || x1 > x2 || y1 > y2) return;
  Screen& s = gScreen;
  s.winX1 = x1, s.winY1 = y1, s.winX2 = x2, s.winY2 = y2;
  s.cursorX = x1, s.cursorY = y1;
  touch();
}

void gotoXY(int x, int y) {
  Screen& s = gScreen;
  // In a window starting at column 10, x = 3 is screen column 12.
  int ax = s.winX1 + x - 1, ay = s.winY1 + y - 1;
  if (x < 1 || y < 1 || ax > s.winX2 || ay > s.winY2) return;
  s.cursorX = ax, s.cursorY = ay;
  touch();
}

int whereX() {
  return gScreen.cursorX - gScreen.winX1 + 1;
}
int whereY() {
  return gScreen.cursorY - gScreen.winY1 + 1;
}

// Keeps background bits 4 to 6 and replaces the rest: attr 0x17 with foreground 0x8E gives 0x9E.
// No cell changes until the next write.
void textColor(int foreground) {
  gScreen.attr = static_cast<uint8_t>((gScreen.attr & 0x70) | (foreground & 0x8f));
}
void textBackground(int background) {
  gScreen.attr = static_cast<uint8_t>((gScreen.attr & 0x8f) | ((background & 7) << 4));
}
void textAttr(uint8_t attr) {
  gScreen.attr = attr;
}
uint8_t textAttr() {
  return gScreen.attr;
}

void clrScr() {
  Screen& s = gScreen;
  for (int y = s.winY1; y <= s.winY2; ++y)
    for (int x = s.winX1; x <= s.winX2; ++x) s.cells[y - 1][x - 1] = Cell{' ', s.attr};
  s.cursorX = s.winX1, s.cursorY = s.winY1;
  touch();
}

void clrEol() {
  Screen& s = gScreen;
  for (int x = s.cursorX; x <= s.winX2; ++x) s.cells[s.cursorY - 1][x - 1] = Cell{' ', s.attr};
  touch();
}

void writeChar(uint8_t c) {
  Screen& s = gScreen;
  switch (c) {
    case 7:
      terminal::ringBell();
      return;
    case 8:
      // Only moves the cursor, erasing nothing, and stops at the window's edge.
      if (s.cursorX > s.winX1) --s.cursorX;
      break;
    case 10:
      lineFeed();
      break;
    case 13:
      s.cursorX = s.winX1;
      break;
    default:
      s.cells[s.cursorY - 1][s.cursorX - 1] = Cell{c, s.attr};
      // Wraps at once, so filling the bottom right cell scrolls the window.
      if (++s.cursorX > s.winX2) {
        s.cursorX = s.winX1;
        lineFeed();
      }
  }
  touch();
}

void write(std::string_view text) {
  for (size_t at = 0; at < text.size(); ++at) {
    // A host byte kept in a name is shown as the stand-in.
    if (keptByteAt(text, at)) {
      writeChar(static_cast<uint8_t>(kStandIn));
      // A kept byte takes two places in the text; the loop steps over the second.
      ++at;
      continue;
    }
    writeChar(static_cast<uint8_t>(text[at]));
  }
}

void writeLn(std::string_view text) {
  write(text);
  writeChar(13);
  writeChar(10);
}

void writeDevice(std::string_view text) {
  Screen& s = gScreen;
  const int x1 = s.winX1, y1 = s.winY1, x2 = s.winX2, y2 = s.winY2;
  // The window is widened for the loop, so that lineFeed scrolls the whole screen.
  s.winX1 = 1, s.winY1 = 1, s.winX2 = kScreenColumns, s.winY2 = kScreenRows;
  for (char ch : text) {
    const uint8_t c = static_cast<uint8_t>(ch);
    if (c == 7 || c == 8 || c == 10 || c == 13) {
      writeChar(c);
      continue;
    }
    Cell& cell = s.cells[s.cursorY - 1][s.cursorX - 1];
    // The cell's own colour stays.
    cell.ch = c;
    if (++s.cursorX > kScreenColumns) {
      s.cursorX = 1;
      lineFeed();
    }
  }
  s.winX1 = x1, s.winY1 = y1, s.winX2 = x2, s.winY2 = y2;
  touch();
}

void writeNumber(long value) {
  write(std::to_string(value));
}

void putCell(int x, int y, uint8_t ch, uint8_t attr) {
  if (x < 1 || y < 1 || x > kScreenColumns || y > kScreenRows) return;
  gScreen.cells[y - 1][x - 1] = Cell{ch, attr};
  touch();
}

Cell getCell(int x, int y) {
  if (x < 1 || y < 1 || x > kScreenColumns || y > kScreenRows) return Cell{};
  return gScreen.cells[y - 1][x - 1];
}

void setCursorVisible(bool visible) {
  gScreen.cursorVisible = visible;
  touch();
}

}  // namespace platform
