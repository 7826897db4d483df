/*
 * Checks the in-memory screen by filling it with a known pattern, running console or direct-cell
 * calls, and comparing the cells and cursor afterwards. The fixture marks each row with a digit in
 * its own attribute, so stray writes and scrolls become visible; expectScreen then compares the
 * window with a drawn picture and everything around it with the pattern. Table-driven cases share
 * one global screen, so each case must first restore the state it depends on. Attributes, window
 * limits, mode resets and the generation counter are checked through the same public calls.
 */
#include "platform/screen.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace platform {
namespace {

// Every cell starts as the digit of its row (row 5 shows "5555...", row 12
// "2222...") in an attribute no case writes with, so any cell that moves or is
// overwritten shows up. Tests write only letters and blanks.
constexpr uint8_t kMarkAttr = 0x4F;
// Differs from both the marker attribute and the default 7, so a cell shows by its attribute
// whether the code under test wrote it.
constexpr uint8_t kTextAttr = 0x1E;

// The digit repeats every ten rows, so rows 5, 15 and 25 all show '5', but neighbouring rows
// always differ and a scroll by one row changes every row it touches.
uint8_t markOf(int y) {
  return static_cast<uint8_t>('0' + y % 10);
}

// Both corners are inclusive and 1-based, so {5, 5, 5, 5} is a single cell. A second corner before
// the first makes an empty rectangle.
struct Rect {
  int x1, y1, x2, y2;
};

// Returns a copy, so a later window() call does not alter a result already taken.
Rect currentWindow() {
  const Screen& s = screen();
  return {s.winX1, s.winY1, s.winX2, s.winY2};
}

// Checks the whole screen: inside `w` the cells read as `rows` (rows joined by
// '|'), digits in the marker attribute and everything else in `attr`; outside
// `w` every cell is still its marker.
void expectScreen(const Rect& w, std::string_view rows, uint8_t attr) {
  // The window's text is gathered into one string and compared at the end, so a failure shows the
  // whole picture. Attribute and outside faults are only counted, with the first one kept, because
  // a bad scroll could otherwise print a failure for each of 2000 cells.
  std::string actual;
  int attrFaults = 0, outsideFaults = 0;
  char firstAttrFault[64] = "", firstOutsideFault[64] = "";
  size_t pos = 0;
  for (int y = 1; y <= kScreenRows; ++y) {
    for (int x = 1; x <= kScreenColumns; ++x) {
      const Cell c = getCell(x, y);
      const bool inside = x >= w.x1 && x <= w.x2 && y >= w.y1 && y <= w.y2;
      if (!inside) {
        if (c.ch != markOf(y) || c.attr != kMarkAttr) {
          if (outsideFaults++ == 0)
            std::snprintf(firstOutsideFault, sizeof firstOutsideFault, "(%d,%d) '%c' %02X", x, y,
                          c.ch, c.attr);
        }
        continue;
      }
      actual += static_cast<char>(c.ch);
      // If `rows` is too short, '?' stands in to keep the index in range; the string comparison at
      // the end then reports the mismatch.
      const char want = pos < rows.size() ? rows[pos] : '?';
      ++pos;
      // A digit in the picture means an untouched cell, which must still have the marker
      // attribute. Letters and blanks were written by the test and must carry `attr`. The cast is
      // needed because isdigit is undefined for negative values other than EOF.
      const uint8_t wantAttr = std::isdigit(static_cast<unsigned char>(want)) ? kMarkAttr : attr;
      if (c.attr != wantAttr && attrFaults++ == 0)
        std::snprintf(firstAttrFault, sizeof firstAttrFault, "(%d,%d) %02X, expected %02X", x, y,
                      c.attr, wantAttr);
    }
    // The separator goes between rows, not after the last, and `pos` steps over it to stay aligned
    // with `rows`. A window of four rows thus has three bars.
    if (y >= w.y1 && y < w.y2) {
      actual += '|';
      ++pos;
    }
  }
  EXPECT_EQ(actual, rows);
  EXPECT_EQ(attrFaults, 0) << "first at " << firstAttrFault;
  EXPECT_EQ(outsideFaults, 0) << "first at " << firstOutsideFault;
}

// The screen is global to the process, so each test starts from a freshly marked one and leaves a
// cleared one behind.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The mode must be set before marking, as it blanks every cell. It also resets the window,
    // cursor and attribute that an earlier case changed; putCell then marks cells without moving
    // any of them.
    setVideoMode(3);
    for (int y = 1; y <= kScreenRows; ++y)
      for (int x = 1; x <= kScreenColumns; ++x) putCell(x, y, markOf(y), kMarkAttr);
  }
  void TearDown() override { setVideoMode(3); }
};

// Start and end positions are window-relative, matching what gotoXY takes and whereX and whereY
// return.
struct OutputCase {
  const char* what;
  Rect window;
  int startX, startY;  // window-relative
  const char* text;
  const char* rows;  // the window afterwards
  int endX, endY;    // window-relative cursor afterwards
};
// In the bottom-row LF case, "a\nb\nc\nd" steps one column right per letter because LF keeps the
// column. The third LF finds the cursor on the last row, so row "a" scrolls away, "6b666" moves to
// the top and 'd' lands in column 4 of a blank row. In the one-column window every letter wraps:
// 'c' and 'd' each scroll once, leaving "c|d| " with the cursor on the blank row.
constexpr OutputCase kOutputCases[] = {
    {"text stays on its row",
     {10, 5, 14, 8},
     1,
     1,
     "abc",  //
     "abc55|66666|77777|88888",
     4,
     1},
    {"right edge wraps to the window's left column",
     {10, 5, 14, 8},
     1,
     1,
     "abcdefg",
     "abcde|fg666|77777|88888",
     3,
     2},
    {"a full row leaves the cursor at the next row's start",
     {10, 5, 14, 8},
     1,
     1,
     "abcde",
     "abcde|66666|77777|88888",
     1,
     2},
    {"wrap from a start inside the window",
     {10, 5, 14, 8},
     4,
     2,
     "xyz",
     "55555|666xy|z7777|88888",
     2,
     3},
    {"CR goes to the window's left column",
     {10, 5, 14, 8},
     1,
     1,
     "abc\rX",
     "Xbc55|66666|77777|88888",
     2,
     1},
    {"CR on a later row",
     {10, 5, 14, 8},
     3,
     3,
     "ab\rX",  //
     "55555|66666|X7ab7|88888",
     2,
     3},
    {"LF moves down in the same column",
     {10, 5, 14, 8},
     1,
     1,
     "ab\ncd",
     "ab555|66cd6|77777|88888",
     5,
     2},
    {"CR LF starts the next row",
     {10, 5, 14, 8},
     1,
     1,
     "ab\r\ncd",
     "ab555|cd666|77777|88888",
     3,
     2},
    {"BS moves left without erasing",
     {10, 5, 14, 8},
     1,
     1,
     "abc\b\bX",
     "aXc55|66666|77777|88888",
     3,
     1},
    {"BS stops at the window's left edge",
     {10, 5, 14, 8},
     1,
     1,
     "\b\bX",
     "X5555|66666|77777|88888",
     2,
     1},
    {"BS does not go back to the row above",
     {10, 5, 14, 8},
     1,
     1,
     "abcdefg\b\b\bX",
     "abcde|Xg666|77777|88888",
     2,
     2},
    {"BEL writes nothing",
     {10, 5, 14, 8},
     1,
     1,
     "a\ab",  //
     "ab555|66666|77777|88888",
     3,
     1},
    {"LF on the bottom row scrolls only the window",
     {10, 5, 14, 7},
     1,
     1,
     "a\nb\nc\nd",
     "6b666|77c77|   d ",
     5,
     3},
    {"text reaching the bottom-right cell scrolls the window",
     {10, 5, 14, 6},
     1,
     1,
     "abcdefghij",
     "fghij|     ",
     1,
     2},
    {"text goes on after the scroll",
     {10, 5, 14, 6},
     1,
     1,
     "abcdefghijkl",  //
     "fghij|kl   ",
     3,
     2},
    {"one-column window",
     {20, 3, 20, 5},
     1,
     1,
     "abcd",  //
     "c|d| ",
     1,
     3},
    {"window at the screen's right edge", {76, 1, 80, 2}, 1, 1, "abcdefg", "abcde|fg222", 3, 2},
    {"window on the screen's bottom rows",
     {71, 24, 80, 25},
     1,
     2,
     "ab\ncd",
     "ab55555555|  cd      ",
     5,
     2},
};

TEST_F(ScreenTest, ConsoleOutputStaysInTheWindow) {
  for (const OutputCase& c : kOutputCases) {
    SCOPED_TRACE(c.what);
    // The framework runs SetUp once per test, not per table entry, so it is called again here to
    // remove the previous case's output.
    SetUp();
    window(c.window.x1, c.window.y1, c.window.x2, c.window.y2);
    // This has to follow window(), which homes the cursor and defines what the coordinates are
    // relative to.
    gotoXY(c.startX, c.startY);
    textAttr(kTextAttr);
    write(c.text);
    expectScreen(c.window, c.rows, kTextAttr);
    EXPECT_EQ(whereX(), c.endX);
    EXPECT_EQ(whereY(), c.endY);
  }
}

// Writing the last cell wraps the cursor and scrolls at once, so 'Z' ends up at (80,24), not
// (80,25).
TEST_F(ScreenTest, BottomRightCellOfTheWholeScreenScrollsIt) {
  window(1, 1, kScreenColumns, kScreenRows);
  textAttr(kTextAttr);
  gotoXY(kScreenColumns, kScreenRows);
  writeChar('Z');
  for (int y = 1; y < kScreenRows; ++y) {
    for (int x = 1; x <= kScreenColumns; ++x) {
      const Cell c = getCell(x, y);
      if (y == kScreenRows - 1 && x == kScreenColumns) {
        EXPECT_EQ(c.ch, 'Z');
        EXPECT_EQ(c.attr, kTextAttr);
      } else {
        // After the scroll, each row shows the digit of the row below it: row 5 now reads '6'.
        // ASSERT stops at the first bad cell instead of reporting them all.
        ASSERT_EQ(c.ch, markOf(y + 1)) << "at " << x << "," << y;
        ASSERT_EQ(c.attr, kMarkAttr) << "at " << x << "," << y;
      }
    }
  }
  for (int x = 1; x <= kScreenColumns; ++x) {
    ASSERT_EQ(getCell(x, kScreenRows).ch, ' ') << "column " << x;
    // The new bottom row takes the current attribute, not the marker attribute of the row it
    // replaces.
    ASSERT_EQ(getCell(x, kScreenRows).attr, kTextAttr) << "column " << x;
  }
  EXPECT_EQ(whereX(), 1);
  EXPECT_EQ(whereY(), kScreenRows);
}

TEST_F(ScreenTest, ClrScrBlanksOnlyTheWindowAndHomesTheCursor) {
  window(10, 5, 14, 8);
  // The cursor starts away from the corner so that homing it is a real move.
  gotoXY(3, 2);
  textAttr(kTextAttr);
  clrScr();
  expectScreen({10, 5, 14, 8}, "     |     |     |     ", kTextAttr);
  EXPECT_EQ(whereX(), 1);
  EXPECT_EQ(whereY(), 1);
}

struct ClrEolCase {
  int x, y;  // window-relative cursor
  const char* rows;
};
// The cursor's own cell is blanked too: from column 3 of 5, two marks stay and three cells go
// blank. In the last column exactly one cell changes, and the window's bottom row does not scroll.
constexpr ClrEolCase kClrEolCases[] = {
    {3, 2, "55555|66   |77777|88888"},
    {1, 1, "     |66666|77777|88888"},
    {5, 4, "55555|66666|77777|8888 "},
};

TEST_F(ScreenTest, ClrEolBlanksToTheWindowsRightEdge) {
  for (const ClrEolCase& c : kClrEolCases) {
    SCOPED_TRACE(testing::Message() << "cursor " << c.x << "," << c.y);
    SetUp();
    window(10, 5, 14, 8);
    gotoXY(c.x, c.y);
    textAttr(kTextAttr);
    clrEol();
    expectScreen({10, 5, 14, 8}, c.rows, kTextAttr);
    EXPECT_EQ(whereX(), c.x);
    EXPECT_EQ(whereY(), c.y);
  }
}

TEST_F(ScreenTest, WindowPutsTheCursorAtItsTopLeft) {
  // Covers the whole screen, single cells including the last one, and a window one row high, so
  // the inclusive limits are reached on every side.
  constexpr Rect kValid[] = {
      {1, 1, 80, 25}, {80, 25, 80, 25}, {5, 5, 5, 5}, {2, 3, 79, 24}, {1, 25, 80, 25},
  };
  for (const Rect& r : kValid) {
    SCOPED_TRACE(testing::Message() << r.x1 << "," << r.y1 << " " << r.x2 << "," << r.y2);
    window(30, 10, 40, 12);
    // Puts the cursor at screen position (33,11), which is no tested window's corner, so a
    // window() that failed to home it would be noticed.
    gotoXY(4, 2);
    window(r.x1, r.y1, r.x2, r.y2);
    const Rect w = currentWindow();
    EXPECT_EQ(w.x1, r.x1);
    EXPECT_EQ(w.y1, r.y1);
    EXPECT_EQ(w.x2, r.x2);
    EXPECT_EQ(w.y2, r.y2);
    EXPECT_EQ(screen().cursorX, r.x1);
    EXPECT_EQ(screen().cursorY, r.y1);
    EXPECT_EQ(whereX(), 1);
    EXPECT_EQ(whereY(), 1);
  }
}

TEST_F(ScreenTest, WindowOutsideTheScreenOrInvertedIsIgnored) {
  // Corners lie just past each screen edge, or the second comes before the first in one direction.
  // The last entry is inverted in both.
  constexpr Rect kInvalid[] = {
      {0, 1, 10, 10}, {1, 0, 10, 10}, {1, 1, 81, 25}, {1, 1, 80, 26}, {11, 1, 10, 5},
      {1, 6, 10, 5},  {-5, -5, 3, 3}, {81, 1, 81, 1}, {1, 26, 1, 26}, {40, 20, 39, 19},
  };
  for (const Rect& r : kInvalid) {
    SCOPED_TRACE(testing::Message() << r.x1 << "," << r.y1 << " " << r.x2 << "," << r.y2);
    window(10, 5, 20, 15);
    // Leaves the cursor at (12,8) on the screen, away from the window's corner, so a rejected call
    // that still homed it would show.
    gotoXY(3, 4);
    window(r.x1, r.y1, r.x2, r.y2);
    const Rect w = currentWindow();
    EXPECT_EQ(w.x1, 10);
    EXPECT_EQ(w.y1, 5);
    EXPECT_EQ(w.x2, 20);
    EXPECT_EQ(w.y2, 15);
    EXPECT_EQ(whereX(), 3);
    EXPECT_EQ(whereY(), 4);
  }
}

TEST_F(ScreenTest, GotoXYOutsideTheWindowIsIgnored) {
  struct Case {
    int x, y;
    bool taken;
    int screenX, screenY;  // where an accepted move puts the cursor
  };
  // The window is 11 by 11 cells at (10,5).
  constexpr Case kCases[] = {
      {1, 1, true, 10, 5},     {11, 11, true, 20, 15}, {11, 1, true, 20, 5},  {1, 11, true, 10, 15},
      {0, 1, false, 0, 0},     {1, 0, false, 0, 0},    {12, 1, false, 0, 0},  {1, 12, false, 0, 0},
      {-1, 3, false, 0, 0},    {3, -1, false, 0, 0},   {12, 12, false, 0, 0}, {71, 21, false, 0, 0},
      {30000, 3, false, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "gotoXY(" << c.x << "," << c.y << ")");
    window(10, 5, 20, 15);
    gotoXY(3, 4);
    // The limit is the window, not the screen: (71,21) would be screen position (80,25), a real
    // cell, yet it is refused.
    gotoXY(c.x, c.y);
    if (c.taken) {
      EXPECT_EQ(whereX(), c.x);
      EXPECT_EQ(whereY(), c.y);
      EXPECT_EQ(screen().cursorX, c.screenX);
      EXPECT_EQ(screen().cursorY, c.screenY);
    } else {
      // A refused move changes neither coordinate. (12,1) has a valid row but leaves the cursor on
      // row 4.
      EXPECT_EQ(whereX(), 3);
      EXPECT_EQ(whereY(), 4);
    }
  }
}

TEST_F(ScreenTest, TextColorAndTextBackgroundChangeTheirOwnBits) {
  enum class Op { color, background };
  struct Case {
    uint8_t before;
    Op op;
    int value;
    uint8_t after;
  };
  // For 0x17 with colour 14 plus blink, the kept background 0x10 joins 0x8E to give 0x9E. For 0x9E
  // with background 2, the kept 0x8E joins 0x20 to give 0xAE.
  constexpr Case kCases[] = {
      {0x17, Op::color, 14, 0x1E},                                            // background kept
      {0x4F, Op::color, 1, 0x41},      {0x17, Op::color, 14 + kBlink, 0x9E},  // blink taken
      {0x9E, Op::color, 3, 0x13},  // and dropped when not asked for
      {0x70, Op::color, 0, 0x70},      {0x1E, Op::background, 4, 0x4E},  // foreground kept
      {0x9E, Op::background, 2, 0xAE},                                   // blink kept
      {0x0F, Op::background, 7, 0x7F}, {0x7F, Op::background, 0, 0x0F},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << std::hex << int{c.before}
                                    << (c.op == Op::color ? " textColor " : " textBackground ")
                                    << std::dec << c.value);
    textAttr(c.before);
    if (c.op == Op::color)
      textColor(c.value);
    else
      textBackground(c.value);
    EXPECT_EQ(textAttr(), c.after);
    // Writing a character shows that the combined attribute reaches the cell, not just the stored
    // setting. Returning to (1,1) lets each case overwrite the last one's cell.
    gotoXY(1, 1);
    writeChar('a');
    EXPECT_EQ(getCell(1, 1).attr, c.after);
  }
}

TEST_F(ScreenTest, PutCellWritesAnywhereOnTheScreenWithoutMovingTheCursor) {
  window(10, 5, 14, 8);
  gotoXY(2, 3);
  putCell(1, 1, 'Q', 0x3C);  // outside the window: direct video ignores it
  EXPECT_EQ(getCell(1, 1).ch, 'Q');
  EXPECT_EQ(getCell(1, 1).attr, 0x3C);
  putCell(kScreenColumns, kScreenRows, 'R', 0x70);  // no scroll from the last cell
  EXPECT_EQ(getCell(kScreenColumns, kScreenRows).ch, 'R');
  EXPECT_EQ(getCell(kScreenColumns, kScreenRows).attr, 0x70);
  // Had the last cell caused a scroll, row 1 would show '2' and row 25 would be blank.
  EXPECT_EQ(getCell(5, 1).ch, markOf(1));
  EXPECT_EQ(getCell(5, kScreenRows).ch, markOf(kScreenRows));
  EXPECT_EQ(whereX(), 2);
  EXPECT_EQ(whereY(), 3);
  const Rect w = currentWindow();
  EXPECT_EQ(w.x1, 10);
  EXPECT_EQ(w.y2, 8);
}

TEST_F(ScreenTest, CellsOutsideTheScreenAreIgnoredAndReadBlank) {
  struct Pos {
    int x, y;
  };
  // Each side is passed by one cell, then corners and negative values. The range checks must come
  // before the index is formed, as column 81 of row 1 would otherwise address the start of row 2.
  constexpr Pos kOutside[] = {{0, 1}, {81, 1}, {1, 0}, {1, 26}, {0, 0}, {81, 26}, {-1, 5}, {5, -1}};
  for (const Pos& p : kOutside) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    putCell(p.x, p.y, 'W', 0x21);
    const Cell c = getCell(p.x, p.y);
    // Blank in attribute 7 is a default Cell. It differs from every marker, so the result cannot
    // come from a real cell of the marked screen.
    EXPECT_EQ(c.ch, ' ');
    EXPECT_EQ(c.attr, 7);
    expectScreen({1, 1, 0, 0}, "", kTextAttr);  // an empty rectangle: all of it unchanged
  }
}

TEST_F(ScreenTest, SetVideoModeClearsToAttribute7WithTheWholeScreenAsWindow) {
  // Window, attribute, cursor position and cursor visibility are all moved off their defaults
  // first, so each later check proves a reset rather than an untouched value.
  window(10, 5, 20, 15);
  textAttr(0x4F);
  write("abc");
  setCursorVisible(false);
  setVideoMode(7);
  const Screen& s = screen();
  EXPECT_EQ(s.videoMode, 7);
  EXPECT_EQ(textAttr(), 7);
  EXPECT_TRUE(s.cursorVisible);
  EXPECT_EQ(s.cursorX, 1);
  EXPECT_EQ(s.cursorY, 1);
  const Rect w = currentWindow();
  EXPECT_EQ(w.x1, 1);
  EXPECT_EQ(w.y1, 1);
  EXPECT_EQ(w.x2, kScreenColumns);
  EXPECT_EQ(w.y2, kScreenRows);
  int notBlank = 0;
  for (int y = 1; y <= kScreenRows; ++y)
    for (int x = 1; x <= kScreenColumns; ++x)
      if (getCell(x, y).ch != ' ' || getCell(x, y).attr != 7) ++notBlank;
  EXPECT_EQ(notBlank, 0);
  // Text now wraps at the screen's own edge.
  write(std::string(kScreenColumns, 'a') + "b");
  // The 80 letters fill row 1 and wrap the cursor to row 2, so 'b' lands at (1,2) and leaves the
  // cursor in column 2.
  EXPECT_EQ(getCell(kScreenColumns, 1).ch, 'a');
  EXPECT_EQ(getCell(1, 2).ch, 'b');
  EXPECT_EQ(whereX(), 2);
  EXPECT_EQ(whereY(), 2);
}

// The presenter redraws only when the generation moves.
TEST_F(ScreenTest, EveryVisibleChangeBumpsTheGeneration) {
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  // The table is const rather than constexpr because std::function cannot be built at compile
  // time.
  const Case kCases[] = {
      {"character", [] { writeChar('a'); }},
      {"CR", [] { writeChar(13); }},
      {"LF", [] { writeChar(10); }},
      {"BS", [] { writeChar(8); }},
      {"clrScr", [] { clrScr(); }},
      {"clrEol", [] { clrEol(); }},
      {"window", [] { window(2, 2, 9, 9); }},
      {"gotoXY", [] { gotoXY(1, 1); }},
      {"putCell", [] { putCell(40, 12, 'x', 0x17); }},
      {"cursor shape", [] { setCursorVisible(false); }},
      {"video mode", [] { setVideoMode(3); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The window case shrinks the window, so it is restored for each entry. Position (5,5) leaves
    // room for BS and CR to move the cursor and for LF to go down without scrolling.
    window(1, 1, kScreenColumns, kScreenRows);
    gotoXY(5, 5);
    // Read after the preparation, because window() and gotoXY() raise the counter themselves.
    const uint64_t before = screen().generation;
    c.change();
    // Only growth is required, so a call may raise the counter more than once.
    EXPECT_GT(screen().generation, before);
  }
}

}  // namespace
}  // namespace platform
