#include "tallysum/menu/menu_engine.h"

#include <gtest/gtest.h>

#include "platform/screen.h"
#include "screens/frames.h"

namespace tallysum::menu {
namespace {

TEST(MenuEngine, WriteAtPutsCellsStraightIntoTheScreen) {
  platform::setVideoMode(3);
  screens::display().videoMode = 3;
  platform::window(5, 5, 20, 10);
  platform::gotoXY(2, 3);
  writeAt(79, 1, 1, "abc");  // past the right edge is the next row
  EXPECT_EQ(platform::getCell(79, 1).ch, 'a');
  EXPECT_EQ(platform::getCell(80, 1).ch, 'b');
  EXPECT_EQ(platform::getCell(1, 2).ch, 'c');
  EXPECT_EQ(platform::getCell(1, 2).attr, 0x1B);
  writeAt(80, 25, 0, "xy");  // nothing beyond the last cell
  EXPECT_EQ(platform::getCell(80, 25).ch, 'x');
  // The cursor and the window stay where they were.
  EXPECT_EQ(platform::whereX(), 2);
  EXPECT_EQ(platform::whereY(), 3);
}

TEST(MenuEngine, StylesOnColourAndMonochromeScreens) {
  struct Case {
    int mode, style;
    uint8_t attr;
  };
  const Case cases[] = {{3, 0, 0x0B}, {3, 1, 0x1B}, {3, 2, 0x71}, {3, 9, 0x07},
                        {7, 0, 0x07}, {7, 1, 0x78}, {7, 2, 0x0F}, {7, -1, 0x07}};
  for (const Case& c : cases) {
    screens::display().videoMode = c.mode;
    EXPECT_EQ(styleAttribute(c.style), c.attr) << c.mode << "/" << c.style;
  }
  screens::display().videoMode = 3;
}

TEST(MenuEngine, TheCursorIsHiddenWhileTheMenuShowsAndBackAfter) {
  platform::setVideoMode(3);
  platform::window(1, 1, 80, 22);
  platform::gotoXY(5, 3);
  hideCursor();
  EXPECT_FALSE(platform::screen().cursorVisible);
  showCursor();
  EXPECT_TRUE(platform::screen().cursorVisible);
  // A line end: the start of the next line.
  EXPECT_EQ(platform::whereX(), 1);
  EXPECT_EQ(platform::whereY(), 4);
}

}  // namespace
}  // namespace tallysum::menu
