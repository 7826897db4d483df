/*
 * Checks performChoice and writeIndex without the engine or key input, on menus built from the
 * real table for the year 2026. The tests set a MenuPosition by hand, perform the choice and
 * compare the position or the settings afterwards.
 */
#include "tallysum/menu/main_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/screen.h"
#include "tallysum/settings.h"

namespace tallysum::menu {
namespace {

std::string screenText(int x, int y, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += static_cast<char>(platform::getCell(x + i, y).ch);
  return text;
}

// selectVideoSegment is left out, since performChoice does not read the segment.
MenuSystem builtMenus() {
  MenuSystem m;
  loadMenuText(m, 2026);
  buildMenuLevels(m);
  return m;
}

TEST(MainMenu, EscOnEveryLevelLeavesWithoutAQuestion) {
  const MenuSystem m = builtMenus();
  for (int level = 1; level <= 6; ++level) {
    MenuPosition at{level, 0, 0, false};
    TotalsSettings s;
    performChoice(m, at, s);
    EXPECT_TRUE(at.leaving) << level;
    EXPECT_EQ(at.level, level);
  }
}

TEST(MainMenu, MovesSetLevelColumnAndItemOne) {
  const MenuSystem m = builtMenus();
  struct Case {
    MenuPosition from;
    int level, column;
  };
  // Start position, then the expected level and column. {1, 2, 3} is code 100 + 30 + 3 = 133,
  // Comment, which leads to level 5, column 2.
  const Case cases[] = {
      {{1, 1, 1}, 2, 0}, {{1, 1, 2}, 3, 0},  {{1, 2, 3}, 5, 2}, {{1, 3, 1}, 6, 0},
      {{5, 4, 2}, 1, 2}, {{6, 2, 13}, 1, 3}, {{6, 5, 2}, 1, 0}, {{3, 1, 1}, 1, 0},
  };
  for (const Case& c : cases) {
    MenuPosition at = c.from;
    TotalsSettings s;
    performChoice(m, at, s);
    EXPECT_EQ(at.level, c.level);
    EXPECT_EQ(at.column, c.column);
    EXPECT_EQ(at.item, 1);
    EXPECT_FALSE(at.leaving);
  }
}

TEST(MainMenu, ChoicesWithoutAMoveKeepThePosition) {
  const MenuSystem m = builtMenus();
  TotalsSettings s = defaultSettings(2026);
  MenuPosition at{1, 4, 5, false};  // Long Output
  performChoice(m, at, s);
  EXPECT_EQ(s.outputType, reports::OutputType::longReport);
  EXPECT_EQ(at.level, 1);
  EXPECT_EQ(at.column, 4);
  EXPECT_EQ(at.item, 5);
  at = {5, 2, 2, false};  // Pick Comment, Delete
  performChoice(m, at, s);
  EXPECT_EQ(s.searchComment, "");
  at = {2, 0, 1, false};  // Default File
  s.logFileName = "OTHER.PRM";
  performChoice(m, at, s);
  EXPECT_EQ(s.logFileName, "Logs.prm");
}

TEST(MainMenu, ACodeWithoutAnActionShowsItsIndex) {
  // getCell counts from the screen's corner, gotoXY from the window's; with the window at 1, 1
  // both mean the same cell.
  platform::window(1, 1, 80, 22);
  platform::clrScr();
  writeIndex(401);
  EXPECT_EQ(screenText(15, 15, 10), "Index :401");
  // Level 4's items have no action: the position stays, nobody leaves.
  const MenuSystem m = builtMenus();
  // Item 3 is code 403, a row with Act::none; a move would have reset the item to 1.
  MenuPosition at{4, 0, 3, false};
  TotalsSettings s;
  performChoice(m, at, s);
  EXPECT_EQ(at.level, 4);
  EXPECT_EQ(at.item, 3);
  EXPECT_FALSE(at.leaving);
}

}  // namespace
}  // namespace tallysum::menu
