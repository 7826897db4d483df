/*
 * Draws text, runs of one character and frames by storing cells directly into the console's
 * screen, cut to its current window. The two writers pass through clip, which turns a 1-based
 * position in the window into an absolute 0-based one, and then storeCell, which adds the one
 * back. drawFrame and removeFrame also move the console's window, so they have to be used as a
 * pair. saveState and readWindow take copies that restoreState and writeWindow put back.
 */
#include "install/video.h"

#include <algorithm>

#include "platform/console.h"
#include "platform/screen.h"

namespace install {

namespace {

using platform::screen;

// One cell into the screen. With the snow check each cell waits for the
// display: here, the terminal is drawn after every cell.
void storeCell(int column, int row, uint8_t ch, uint8_t attr) {
  platform::putCell(column + 1, row + 1, ch, attr);
  if (kSnowCheck) platform::showScreen();
}

// The absolute 0-based start of a write and the count that fits up to the
// window's right edge; false when nothing is written.
bool clip(int x, int y, int& count, int& column, int& row) {
  const platform::Screen& s = screen();
  // With a window over columns 11 to 20, x = 8 gives 7 + 10 = 17, which is screen column 18
  // counted from 1. Six characters written there are cut below to 19 - 17 + 1 = 3.
  column = x - 1 + (s.winX1 - 1);
  row = y - 1 + (s.winY1 - 1);
  // Positions are bytes: one that overflows, or lies left of or above the
  // window, is as far off as one beyond its right or bottom edge.
  if (x < 1 || y < 1 || column > 255 || row > 255) return false;
  if (column > s.winX2 - 1 || row > s.winY2 - 1) return false;
  count = std::min(count, s.winX2 - 1 - column + 1);
  // A zero or negative count from the caller ends here, so drawFrame may pass width - 2 for a very
  // narrow window.
  return count > 0;
}

// Takes 0-based corners. drawFrame and removeFrame use the added one as part of their sums.
void setWindow(int left, int top, int right, int bottom) {
  platform::window(left + 1, top + 1, right + 1, bottom + 1);
}

}  // namespace

WindowState saveState() {
  const platform::Screen& s = screen();
  WindowState state;
  state.left = static_cast<uint8_t>(s.winX1 - 1);
  state.top = static_cast<uint8_t>(s.winY1 - 1);
  state.right = static_cast<uint8_t>(s.winX2 - 1);
  state.bottom = static_cast<uint8_t>(s.winY2 - 1);
  state.cursorX = static_cast<uint8_t>(platform::whereX());
  state.cursorY = static_cast<uint8_t>(platform::whereY());
  state.attr = platform::textAttr();
  return state;
}

// The window goes first because the saved cursor position is relative to it.
void restoreState(const WindowState& state) {
  setWindow(state.left, state.top, state.right, state.bottom);
  platform::gotoXY(state.cursorX, state.cursorY);
  platform::textAttr(state.attr);
}

void writeString(int x, int y, std::string_view text, uint8_t attr) {
  int count = static_cast<int>(std::min<size_t>(text.size(), 255)), column, row;
  if (!clip(x, y, count, column, row)) return;
  for (int i = 0; i < count; ++i)
    storeCell(column + i, row, static_cast<uint8_t>(text[static_cast<size_t>(i)]), attr);
}

void writeRepeated(int x, int y, int count, uint8_t ch, uint8_t attr) {
  int column, row;
  if (!clip(x, y, count, column, row)) return;
  for (int i = 0; i < count; ++i) storeCell(column + i, row, ch, attr);
}

int windowBytes() {
  const platform::Screen& s = screen();
  return (s.winX2 - s.winX1 + 1) * (s.winY2 - s.winY1 + 1) * 2;
}

// The cell at 0-based column c of row r starts at byte (r * width + c) * 2.
std::vector<uint8_t> readWindow() {
  const platform::Screen& s = screen();
  std::vector<uint8_t> buffer;
  buffer.reserve(static_cast<size_t>(windowBytes()));
  for (int y = s.winY1; y <= s.winY2; ++y)
    for (int x = s.winX1; x <= s.winX2; ++x) {
      const platform::Cell c = platform::getCell(x, y);
      buffer.push_back(c.ch);
      buffer.push_back(c.attr);
    }
  return buffer;
}

// The current window must have the size it had in readWindow, or the rows shift. A short buffer
// stops the writing at its last whole pair of bytes.
void writeWindow(const std::vector<uint8_t>& buffer) {
  const platform::Screen& s = screen();
  size_t i = 0;
  for (int y = s.winY1; y <= s.winY2; ++y)
    for (int x = s.winX1; x <= s.winX2 && i + 1 < buffer.size(); ++x, i += 2)
      storeCell(x - 1, y - 1, buffer[i], buffer[i + 1]);
}

void drawFrame(std::string_view title, const FrameChars& chars, uint8_t titleAttr,
               uint8_t frameAttr) {
  const platform::Screen& s = screen();
  const int width = s.winX2 - s.winX1 + 1, height = s.winY2 - s.winY1 + 1;
  writeRepeated(1, 1, 1, chars[0], frameAttr);
  writeRepeated(2, 1, width - 2, chars[1], frameAttr);
  writeRepeated(width, 1, 1, chars[2], frameAttr);
  // The max keeps a one-column window from turning -1 into a huge length.
  title = title.substr(0, static_cast<size_t>(std::max(width - 2, 0)));
  // A title of 16 in a width of 45 starts at 29 / 2 + 1 = 15; an odd spare cell falls to its
  // right.
  writeString((width - static_cast<int>(title.size())) / 2 + 1, 1, title, titleAttr);
  for (int y = 2; y < height; ++y) {
    writeRepeated(1, y, 1, chars[3], frameAttr);
    writeRepeated(width, y, 1, chars[4], frameAttr);
  }
  writeRepeated(1, height, 1, chars[5], frameAttr);
  writeRepeated(2, height, width - 2, chars[6], frameAttr);
  writeRepeated(width, height, 1, chars[7], frameAttr);
  // An outer rectangle of columns 20 to 64 is passed as 20 and 62, which setWindow makes 21 to 63.
  setWindow(s.winX1, s.winY1, s.winX2 - 2, s.winY2 - 2);
}

void removeFrame() {
  const platform::Screen& s = screen();
  // Columns 21 to 63 are passed as 19 and 63 and become 20 to 64 again.
  setWindow(s.winX1 - 2, s.winY1 - 2, s.winX2, s.winY2);
}

}  // namespace install
