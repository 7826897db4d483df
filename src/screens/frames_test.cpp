/*
 * Checks frames, colours, headings and the leave ending by reading the platform's screen cells,
 * window, cursor and attribute after each routine has run. FramesTest starts the display in mode 3
 * as LOG-IN before each test, and tests that go through several cases select the mode again to get
 * an empty screen. QuitEndingTest takes the ending from quitEnding and passes it to
 * platform::endProgram, so that what was asked for and what was done are checked apart.
 */
#include "screens/frames.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/program.h"
#include "platform/screen.h"
#include "platform/test_directory.h"
#include "screens/directories.h"

namespace screens {
namespace {

using platform::screen;

// Attributes as the PC stores them: background in bits 4-6, foreground below.
constexpr uint8_t attrOf(int foreground, int background) {
  // For example attrOf(11, 1) is 16 + 11 = 27. A foreground above 15 would spill into the
  // background bits.
  return static_cast<uint8_t>(background << 4 | foreground);
}

// Takes screen coordinates counted from 1, whatever window is current.
uint8_t chAt(int x, int y) {
  return platform::getCell(x, y).ch;
}
uint8_t attrAt(int x, int y) {
  return platform::getCell(x, y).attr;
}

// The defaulted comparison lets EXPECT_EQ check all four edges at once.
struct Window {
  int x1, y1, x2, y2;
  bool operator==(const Window&) const = default;
};
Window currentWindow() {
  const platform::Screen& s = screen();
  return {s.winX1, s.winY1, s.winX2, s.winY2};
}

class FramesTest : public ::testing::Test {
 protected:
  // The mode is planted in the screen first because startDisplay reads it from there, as the mode
  // found at program start. Calling this again within a test also clears the screen.
  void start(int videoMode, Program program = Program::logIn) {
    screen().videoMode = videoMode;
    startDisplay(program);
  }
  void SetUp() override { start(3); }
};

// The coordinates are the interior's. The expected characters are spelled out here because the
// tables in frames.cpp are local to that file.
struct BoxCase {
  FrameStyle style;
  int x1, y1, x2, y2;
  uint8_t topLeft, horizontal, topRight, vertical, bottomLeft, bottomRight;
};
// The first two rows are LOG-IN's prompt frame and the clock frame of the other programs; the rest
// are edge sizes.
constexpr BoxCase kBoxCases[] = {
    {FrameStyle::single, 18, 6, 58, 17, 218, 196, 191, 179, 192, 217},
    {FrameStyle::double_, 3, 2, 40, 3, 201, 205, 187, 186, 200, 188},
    {FrameStyle::single, 5, 5, 5, 7, 218, 196, 191, 179, 192, 217},     // one column
    {FrameStyle::double_, 2, 2, 79, 24, 201, 205, 187, 186, 200, 188},  // whole screen
    {FrameStyle::single, 10, 4, 20, 4, 218, 196, 191, 179, 192, 217},   // one row
};

TEST_F(FramesTest, OpenFrameOutlinesTheInteriorAndMakesItTheWindow) {
  for (const BoxCase& c : kBoxCases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2);
    // Clears the previous case's frame. Without it the last case would still find the whole-screen
    // frame's corner in column 1, row 25, where it expects a blank.
    start(3);
    openFrame(c.x1, c.y1, c.x2, c.y2, c.style);
    const int left = c.x1 - 1, right = c.x2 + 1, top = c.y1 - 1, bottom = c.y2 + 1;
    EXPECT_EQ(chAt(left, top), c.topLeft);
    EXPECT_EQ(chAt(right, top), c.topRight);
    EXPECT_EQ(chAt(left, bottom), c.bottomLeft);
    EXPECT_EQ(chAt(right, bottom), c.bottomRight);
    for (int x = c.x1; x <= c.x2; ++x) {
      EXPECT_EQ(chAt(x, top), c.horizontal) << "column " << x;
      EXPECT_EQ(chAt(x, bottom), c.horizontal) << "column " << x;
    }
    for (int y = c.y1; y <= c.y2; ++y) {
      EXPECT_EQ(chAt(left, y), c.vertical) << "row " << y;
      EXPECT_EQ(chAt(right, y), c.vertical) << "row " << y;
      for (int x = c.x1; x <= c.x2; ++x) EXPECT_EQ(chAt(x, y), ' ');
    }
    // The screen did not scroll (the largest frame ends in its last cell).
    EXPECT_EQ(chAt(1, 25), bottom == 25 && left == 1 ? c.bottomLeft : ' ');
    EXPECT_EQ(currentWindow(), (Window{c.x1, c.y1, c.x2, c.y2}));
    // Counted within the new window, so the cursor is in the interior's top-left cell.
    EXPECT_EQ(platform::whereX(), 1);
    EXPECT_EQ(platform::whereY(), 1);
  }
}

TEST_F(FramesTest, FrameOverTextShowsNoneOfItInItsRectangle) {
  // Fills every cell by putCell, which needs no cursor and so cannot scroll the screen at the last
  // one.
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) platform::putCell(x, y, 'x', 0x4e);
  openFrame(10, 5, 30, 9, FrameStyle::double_);
  for (int y = 1; y <= 25; ++y) {
    for (int x = 1; x <= 80; ++x) {
      // The interior 10 to 30 by 5 to 9, with one cell of border on each side.
      const bool inside = x >= 9 && x <= 31 && y >= 4 && y <= 10;
      // Checks both ways: no old text is left within the frame, and none outside it is lost.
      EXPECT_EQ(chAt(x, y) == 'x', !inside) << x << "," << y;
    }
  }
}

struct ColourCase {
  int videoMode;
  uint8_t normal, highlight;
  int frameBorderForeground, alertBorderForeground;
};
// Only mode 7 tells the two borders apart, 7 for a plain frame and 15 for an alert.
constexpr ColourCase kColourCases[] = {
    {3, attrOf(11, 0), attrOf(11, 1), 7, 7},
    {7, attrOf(2, 0), attrOf(0, 7), 7, 15},
};

TEST_F(FramesTest, ColoursFollowTheVideoMode) {
  for (const ColourCase& c : kColourCases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.videoMode);
    start(c.videoMode);
    EXPECT_EQ(monochrome(), c.videoMode == 7);
    EXPECT_EQ(platform::textAttr(), c.normal) << "after start-up";
    highlightColors();
    EXPECT_EQ(platform::textAttr(), c.highlight);
    normalColors();
    EXPECT_EQ(platform::textAttr(), c.normal);

    // The border takes its own foreground over the background in force.
    platform::textBackground(3);
    // The border is drawn before normalColors resets the background, so its cells show 3. The
    // reset is also why the background is set anew before the next frame.
    openFrame(10, 5, 20, 8, FrameStyle::single);
    EXPECT_EQ(attrAt(9, 4), attrOf(c.frameBorderForeground, 3));
    EXPECT_EQ(attrAt(21, 9), attrOf(c.frameBorderForeground, 3));
    platform::textBackground(5);
    openAlertFrame(30, 5, 40, 8);
    EXPECT_EQ(attrAt(29, 4), attrOf(c.alertBorderForeground, 5));
    EXPECT_EQ(attrAt(41, 6), attrOf(c.alertBorderForeground, 5));
    platform::textBackground(0);
    // Coordinates count from the alert frame's interior, whose corner is at 30, 5. The border's
    // corner at 2, 2 within it is therefore screen cell 31, 6.
    drawBorder(3, 3, 6, 3);  // inside the alert frame's interior
    EXPECT_EQ(attrAt(31, 6), attrOf(c.frameBorderForeground, 0));
  }
}

TEST_F(FramesTest, EveryFrameRoutineLeavesTheNormalPair) {
  // The window is the one expected afterwards: the two open routines make their interior current,
  // while drawBorder must keep the one set before the call.
  struct Routine {
    const char* name;
    void (*run)();
    Window window;
  };
  const Routine routines[] = {
      {"openFrame", [] { openFrame(24, 8, 58, 12, FrameStyle::single); }, {24, 8, 58, 12}},
      {"openAlertFrame", [] { openAlertFrame(41, 4, 78, 12); }, {41, 4, 78, 12}},
      {"drawBorder", [] { drawBorder(2, 2, 10, 4); }, {5, 5, 60, 20}},
  };
  for (int mode : {3, 7}) {
    for (const Routine& r : routines) {
      SCOPED_TRACE(testing::Message() << r.name << " mode " << mode);
      start(mode);
      // Taken straight after the start, so the expected pair follows the mode under test.
      const uint8_t normal = platform::textAttr();
      platform::window(5, 5, 60, 20);
      // Spoils both colours, blink included, so a routine that restored only one of them would
      // fail.
      platform::textColor(14 + platform::kBlink);
      platform::textBackground(4);
      r.run();
      EXPECT_EQ(platform::textAttr(), normal);
      EXPECT_EQ(currentWindow(), r.window);
    }
  }
}

TEST_F(FramesTest, DrawBorderIsRelativeToTheWindowAndClearsNothing) {
  platform::window(11, 6, 50, 20);
  // Cell 5, 4 of this window is screen cell 15, 9, which falls inside the border drawn next.
  platform::gotoXY(5, 4);
  platform::write("keep");
  drawBorder(3, 3, 10, 5);
  // Window-relative (2, 2) is screen (12, 7); the interior keeps its text.
  EXPECT_EQ(chAt(12, 7), 201);
  EXPECT_EQ(chAt(21, 7), 187);
  EXPECT_EQ(chAt(12, 11), 200);
  EXPECT_EQ(chAt(21, 11), 188);
  EXPECT_EQ(chAt(15, 9), 'k');
  EXPECT_EQ(currentWindow(), (Window{11, 6, 50, 20}));
}

TEST_F(FramesTest, CenterHeadingStartsAtColumnThirtyLessHalfTheLength) {
  struct Case {
    const char* text;
    int column;
  };
  // Ten and eleven characters share column 25 because the half is rounded down; the empty text and
  // a single character both give 30.
  constexpr Case cases[] = {{"", 30}, {"0123456789", 25}, {"01234567890", 25}, {"X", 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    platform::setVideoMode(3);
    platform::window(3, 5, 78, 20);
    // Puts the cursor elsewhere, so the heading has to find the first row by itself.
    platform::gotoXY(10, 7);
    centerHeading(c.text);
    const std::string text = c.text;
    for (size_t i = 0; i < text.size(); ++i) {
      // The window starts at screen column 3, so window column 25 is screen column 27.
      EXPECT_EQ(chAt(3 + c.column - 1 + static_cast<int>(i), 5), static_cast<uint8_t>(text[i]));
    }
    // The cell just before the start must be blank, which catches a heading placed too far left.
    EXPECT_EQ(chAt(3 + c.column - 2, 5), ' ');
    // The line is ended.
    EXPECT_EQ(platform::whereX(), 1);
    EXPECT_EQ(platform::whereY(), 2);
  }
}

TEST_F(FramesTest, ClearFullScreenClearsEverythingAndTakesTheWholeScreen) {
  // Leaves a small window current; clearing that window alone would leave its border on the
  // screen.
  openFrame(10, 5, 20, 8, FrameStyle::double_);
  clearFullScreen();
  EXPECT_EQ(currentWindow(), (Window{1, 1, 80, 25}));
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) EXPECT_EQ(chAt(x, y), ' ');
}

TEST_F(FramesTest, StartDisplayReselectsTheModeFoundAtStart) {
  // A mark that has to be gone after the mode is selected again.
  platform::putCell(40, 12, 'x', 0x1f);
  start(7, Program::logOff);
  EXPECT_EQ(display().videoMode, 7);
  EXPECT_EQ(display().program, Program::logOff);
  EXPECT_EQ(display().screenColumns, 80);
  EXPECT_EQ(display().screenRows, 25);
  EXPECT_EQ(chAt(40, 12), ' ');
  EXPECT_EQ(platform::textAttr(), attrOf(2, 0));
}

// A person's leave is an ending handed up to main; the platform's end call
// then makes the start directory current and leaves the screen as asked.
class QuitEndingTest : public ::testing::Test {
 protected:
  // Draws a recognisable screen away from the start directory, then takes the ending. An ASSERT in
  // here returns only from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as
  // well.
  void leaveFrom(Program program, const std::string& start, const std::string& elsewhere) {
    screen().videoMode = 3;
    startDisplay(program);
    // Set before quitEnding, which copies it into the ending.
    directories().startDirectory = start;
    ASSERT_EQ(platform::changeDirectory(elsewhere), 0);
    openFrame(2, 8, 44, 14, FrameStyle::double_);
    platform::write("TOTAL");
    ending = quitEnding();
  }
  bool totalShown() const {
    // Looks for the word in any row. The bound on x keeps the fifth letter within the row: with 80
    // columns the last start is index 75.
    for (const auto& row : screen().cells)
      for (int x = 0; x + 5 <= platform::kScreenColumns; ++x)
        if (row[x].ch == 'T' && row[x + 1].ch == 'O' && row[x + 2].ch == 'T' &&
            row[x + 3].ch == 'A' && row[x + 4].ch == 'L')
          return true;
    return false;
  }
  std::string current() const {
    return platform::test_directory::upper(platform::currentDirectory(platform::currentDrive()));
  }
  platform::test_directory::TempSuiteDirectory suite;
  platform::Ending ending;
};

TEST_F(QuitEndingTest, LogOffKeepsTheScreenAndReturnsToTheStartDirectory) {
  ASSERT_EQ(suite.enter("work"), 0);
  // Ends in a backslash, whereas the current directory is reported without one; the checks below
  // expect each in its own form.
  const std::string start = suite.dos() + "\\WORK\\";
  ASSERT_EQ(suite.enter("logs"), 0);
  ASSERT_NO_FATAL_FAILURE(leaveFrom(Program::logOff, start, suite.dos() + "\\LOGS"));
  EXPECT_EQ(ending.exitCode, 0);
  EXPECT_EQ(ending.screen, platform::ScreenLeft::cursorBelow);
  EXPECT_EQ(ending.returnTo, start);
  // Returns the exit code instead of ending the process, so the results can be read afterwards.
  EXPECT_EQ(platform::endProgram(ending), 0);
  EXPECT_EQ(current(), platform::test_directory::upper(suite.dos()) + "\\WORK");
  EXPECT_EQ(screen().cursorX, 1);
  // The cursor goes to the last row, below the text that was kept.
  EXPECT_EQ(screen().cursorY, 25);
  EXPECT_TRUE(totalShown());
}

TEST_F(QuitEndingTest, LogInClearsTheScreen) {
  ASSERT_EQ(suite.enter("work"), 0);
  ASSERT_EQ(suite.enter("logs"), 0);
  const std::string start = suite.dos() + "\\WORK\\";
  ASSERT_NO_FATAL_FAILURE(leaveFrom(Program::logIn, start, suite.dos() + "\\LOGS"));
  // The ending only asks for a cleared screen, so the text is looked for both before and after the
  // end call.
  EXPECT_EQ(ending.screen, platform::ScreenLeft::cleared);
  EXPECT_EQ(ending.returnTo, start);
  EXPECT_TRUE(totalShown());  // cleared by the end call, not before
  EXPECT_EQ(platform::endProgram(ending), 0);
  EXPECT_FALSE(totalShown());
  EXPECT_EQ(current(), platform::test_directory::upper(suite.dos()) + "\\WORK");
}

}  // namespace
}  // namespace screens
