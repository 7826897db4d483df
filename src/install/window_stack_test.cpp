/*
 * Tests the window stack and the cell writers beneath it by reading the screen back cell by cell.
 * The fixture fills every row with its own letter and attribute, so a cell that was covered,
 * restored or written by mistake shows up. The tests cover frames and titles, stacking and
 * closing, colour numbers, clipping, and saving and restoring a window's cells.
 */
#include "install/window_stack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/video.h"
#include "platform/screen.h"

namespace install {
namespace {

using platform::screen;

// The characters of a screen row, as code page 437 bytes.
std::string rowText(int y, int x = 1, int length = platform::kScreenColumns) {
  std::string out;
  for (int i = 0; i < length; ++i) out += static_cast<char>(platform::getCell(x + i, y).ch);
  return out;
}

// Attributes packed as characters, so a run of them can be compared with a string of one repeated
// byte.
std::string rowAttrs(int y, int x, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) out += static_cast<char>(platform::getCell(x + i, y).attr);
  return out;
}

// A top edge of this width with the title at its centre.
std::string topEdge(int width, const std::string& title, const FrameChars& f) {
  // The same centring sum as drawFrame uses. The title must already fit within width - 2, or it
  // would replace the corners.
  const int at = (width - static_cast<int>(title.size())) / 2 + 1;
  std::string edge(1, static_cast<char>(f[0]));
  edge += std::string(static_cast<size_t>(width - 2), static_cast<char>(f[1]));
  edge += static_cast<char>(f[2]);
  edge.replace(static_cast<size_t>(at - 1), title.size(), title);
  return edge;
}

// A wrapper of our own, which gives the comparison below a type to work on; it looks at both
// character and attribute.
struct ScreenCells {
  std::vector<platform::Cell> cells;
};
ScreenCells allCells() {
  ScreenCells s;
  for (const auto& row : screen().cells) s.cells.insert(s.cells.end(), row, row + 80);
  return s;
}
bool operator==(const ScreenCells& a, const ScreenCells& b) {
  if (a.cells.size() != b.cells.size()) return false;
  for (size_t i = 0; i < a.cells.size(); ++i)
    if (a.cells[i].ch != b.cells[i].ch || a.cells[i].attr != b.cells[i].attr) return false;
  return true;
}

class WindowStack : public ::testing::Test {
 protected:
  // Also called in the middle of a test to put the letters back. Row 1 holds 'a' with attribute 1,
  // row 2 'b' with 2, and so on. Mode 3 is set because other modes turn the colour number to 0.
  void SetUp() override {
    closeAllWindows(windows);
    platform::setVideoMode(3);
    // Every row shows its own letter, so that what a window covers and gives
    // back can be told apart.
    for (int y = 1; y <= platform::kScreenRows; ++y)
      for (int x = 1; x <= platform::kScreenColumns; ++x)
        platform::putCell(x, y, static_cast<uint8_t>('a' + y - 1), static_cast<uint8_t>(y));
  }
  void TearDown() override { closeAllWindows(windows); }
  // Qualified because the fixture has the same name as the type and hides it here.
  install::WindowStack windows;
};

TEST_F(WindowStack, TitleCentredInTheTopEdgeOrCutToTheWidth) {
  openInstallWindow(windows, 20, 12, 45, 4, 4, "Enter Drive/Path");
  // 16 characters in a window 45 wide: from column 15 of the top edge.
  EXPECT_EQ(rowText(12, 20, 45), topEdge(45, "Enter Drive/Path", kDoubleFrame));
  // The outer rectangle starts at column 20, so the title's place 15 is screen column 20 + 14 =
  // 34.
  EXPECT_EQ(rowText(12, 34, 16), "Enter Drive/Path");
  EXPECT_EQ(rowAttrs(12, 34, 16), std::string(16, '\x74'));
  // Column 33 is the last edge cell before the title and has the frame attribute, 4 * 16 + 7 =
  // 0x47.
  EXPECT_EQ(platform::getCell(33, 12).attr, 0x47);
  EXPECT_EQ(rowText(13, 20, 45), "\xBA" + std::string(43, ' ') + "\xBA");
  EXPECT_EQ(rowText(15, 20, 45), "\xC8" + std::string(43, '\xCD') + "\xBC");
  EXPECT_EQ(rowText(13, 19, 1), "m");  // left of the window, untouched
  // The window covers rows 12 to 15, so row 16 must still show the sixteenth letter.
  EXPECT_EQ(rowText(16, 20, 45), std::string(45, 'p'));
  // The interior is the window now, cleared in light grey on black.
  EXPECT_EQ(screen().winX1, 21);
  EXPECT_EQ(screen().winY1, 13);
  EXPECT_EQ(screen().winX2, 63);
  EXPECT_EQ(screen().winY2, 14);
  EXPECT_EQ(platform::textAttr(), 7);
  EXPECT_EQ(rowAttrs(13, 21, 43), std::string(43, '\x07'));

  const std::string longTitle = "A title far longer than this narrow window is";
  openInstallWindow(windows, 1, 1, 20, 3, 2, longTitle);
  // A width of 20 leaves 18 characters of the title between the corners.
  EXPECT_EQ(rowText(1, 1, 20), "\xC9" + longTitle.substr(0, 18) + "\xBB");
}

TEST_F(WindowStack, OnlyTheTopWindowIsActiveAndClosingGivesBackTheScreenExactly) {
  const ScreenCells before = allCells();
  openInstallWindow(windows, 1, 3, 80, 20, 1, "TALLIX: Ver 2.0 INSTALL");
  // The cursor and attribute are moved off the values the window opened with, so their return
  // after the close proves that they were saved.
  platform::gotoXY(7, 4);
  platform::textAttr(0x1E);
  // Taken while the first window is on top with its double frame; the comparison after the close
  // thus covers the redrawn frame as well as the cells that were hidden.
  const ScreenCells underSecond = allCells();
  openInstallWindow(windows, 5, 5, 35, 8, 6, "Install Path");
  EXPECT_EQ(windowCount(windows), 2);
  // The window below: single lines, its title in the frame attribute.
  EXPECT_EQ(rowText(3), topEdge(80, "TALLIX: Ver 2.0 INSTALL", kSingleFrame));
  // Inactive, the title loses its 0x71 and the whole edge has the frame's 0x17.
  EXPECT_EQ(rowAttrs(3, 1, 80), std::string(80, '\x17'));
  EXPECT_EQ(rowText(4, 1, 1), "\xB3");
  EXPECT_EQ(rowText(22), "\xC0" + std::string(78, '\xC4') + "\xD9");
  EXPECT_EQ(rowText(5, 5, 35), topEdge(35, "Install Path", kDoubleFrame));
  // Puts text inside the second window, so that closing has more than blanks to remove.
  platform::write("covered");

  closeWindow(windows);
  EXPECT_EQ(windowCount(windows), 1);
  EXPECT_EQ(rowText(3), topEdge(80, "TALLIX: Ver 2.0 INSTALL", kDoubleFrame));
  // The title has 23 characters: (80 - 23) / 2 + 1 = 29.
  EXPECT_EQ(rowAttrs(3, 29, 23), std::string(23, '\x71'));
  EXPECT_TRUE(allCells() == underSecond);
  // The console of the window below comes back: its interior, cursor and
  // attribute as they were.
  EXPECT_EQ(screen().winX1, 2);
  EXPECT_EQ(screen().winY1, 4);
  EXPECT_EQ(screen().winX2, 79);
  EXPECT_EQ(screen().winY2, 21);
  EXPECT_EQ(platform::whereX(), 7);
  EXPECT_EQ(platform::whereY(), 4);
  EXPECT_EQ(platform::textAttr(), 0x1E);

  closeWindow(windows);
  EXPECT_EQ(windowCount(windows), 0);
  EXPECT_TRUE(allCells() == before);
  EXPECT_EQ(screen().winX1, 1);
  EXPECT_EQ(screen().winY2, 25);
  closeWindow(windows);  // none open: nothing happens
  EXPECT_TRUE(allCells() == before);
}

TEST_F(WindowStack, ColourNumbersGiveTheTitleAndFrameAttributes) {
  struct Case {
    int mode, colour;
    uint8_t title, frame;
  };
  // In mode 7 the colour number counts as 0, so 12 and 1 both give 0x70 and 0x07.
  const Case cases[] = {{3, 1, 0x71, 0x17}, {3, 2, 0x72, 0x27},  {3, 4, 0x74, 0x47},
                        {3, 6, 0x76, 0x67}, {3, 12, 0x7C, 0xC7}, {7, 12, 0x70, 0x07},
                        {7, 1, 0x70, 0x07}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " colour " << c.colour);
    platform::setVideoMode(c.mode);
    openInstallWindow(windows, 10, 10, 20, 5, c.colour, "Tt");
    EXPECT_EQ(platform::getCell(10, 10).attr, c.frame);
    // Two characters in a width of 20 start at place 10, which is screen column 19.
    EXPECT_EQ(rowAttrs(10, 19, 2), std::string(2, static_cast<char>(c.title)));
    EXPECT_EQ(platform::getCell(29, 14).attr, c.frame);
    closeWindow(windows);
  }
}

TEST_F(WindowStack, WritesAreClippedToTheWindowAndNeverWrap) {
  platform::window(11, 6, 20, 8);  // 10 columns, 3 rows
  struct Case {
    int x, y;
    const char* text;
    int row;               // screen row to look at
    const char* expected;  // columns 9 to 22 of it
  };
  // CUTOFF starts at screen column 18 and keeps three characters. LEFT at x = 0 is dropped whole,
  // not cut at its left side. At x = 300 the column is 309, beyond the byte range.
  const Case cases[] = {
      {1, 1, "HELLO", 6, "ffHELLOfffffff"}, {8, 2, "CUTOFF", 7, "gggggggggCUTgg"},
      {11, 1, "PAST", 6, "ffffffffffffff"}, {1, 4, "BELOW", 9, "iiiiiiiiiiiiii"},
      {0, 1, "LEFT", 6, "ffffffffffffff"},  {1, 0, "ABOVE", 5, "eeeeeeeeeeeeee"},
      {300, 1, "FAR", 6, "ffffffffffffff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Puts the letters back so that text from the case before cannot be taken for this one's.
    SetUp();
    platform::window(11, 6, 20, 8);
    writeString(c.x, c.y, c.text, 0x1E);
    EXPECT_EQ(rowText(c.row, 9, 14), c.expected);
  }
  SetUp();
  platform::window(11, 6, 20, 8);
  writeRepeated(9, 3, 5, '*', 0x1E);
  // Place 9 is screen column 19, so two of the five stars fit.
  EXPECT_EQ(rowText(8, 9, 14), "hhhhhhhhhh**hh");
  writeRepeated(1, 1, 0, '*', 0x1E);
  EXPECT_EQ(rowText(6, 9, 14), "ffffffffffffff");
}

TEST_F(WindowStack, SavedCellsGoBackRowByRow) {
  platform::window(3, 2, 6, 4);
  EXPECT_EQ(windowBytes(), 4 * 3 * 2);
  const std::vector<uint8_t> saved = readWindow();
  ASSERT_EQ(saved.size(), 24u);
  EXPECT_EQ(saved[0], 'b');
  EXPECT_EQ(saved[1], 2);
  EXPECT_EQ(saved[8], 'c');  // the second row starts after four cells
  // Clearing in another attribute changes both bytes of a cell, so the checks below show that both
  // come back.
  platform::textAttr(0x70);
  platform::clrScr();
  writeWindow(saved);
  EXPECT_EQ(rowText(2, 3, 4), "bbbb");
  EXPECT_EQ(rowAttrs(4, 3, 4), std::string(4, '\x04'));
}

}  // namespace
}  // namespace install
