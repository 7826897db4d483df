#include "tallysum/menu/menu_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tallysum/menu/help_pages.h"

namespace tallysum::menu {
namespace {

MenuSystem built(int year = 2026) {
  MenuSystem m;
  loadMenuText(m, year);
  buildMenuLevels(m);
  return m;
}

TEST(MenuTable, SixLevelsWithTheirColumnsItemsAndDigits) {
  const MenuSystem m = built();
  ASSERT_EQ(m.text.size(), 128u);
  ASSERT_EQ(m.levelCount, 6);
  struct Expected {
    int level;
    char digit;
    std::vector<int> counts;
  };
  const Expected table[] = {
      {1, '1', {6, 3, 4, 4, 7, 2}},
      {2, '2', {2, 2, 2}},
      {3, '3', {5, 2}},
      {4, '4', {3}},
      {5, '5', {4, 4, 3, 3, 2}},
      {6, '6', {6, 6, 13, 13, 1, 2}},
  };
  int markers = 0, headers = 0, items = 0;
  for (const std::string& row : m.text) {
    if (row[0] == '*')
      ++markers;
    else if (row[0] == ' ')
      ++items;
    else
      ++headers;
  }
  EXPECT_EQ(markers, 6);
  EXPECT_EQ(headers, 23);
  EXPECT_EQ(items, 99);
  for (const Expected& e : table) {
    const MenuLevel& level = *m.levels[static_cast<size_t>(e.level)];
    EXPECT_EQ(level.digit(), e.digit) << level.levelMarker;
    ASSERT_EQ(level.lastColumn + 1, static_cast<int>(e.counts.size())) << e.level;
    for (size_t k = 0; k < e.counts.size(); ++k)
      EXPECT_EQ(level.itemCount[k], e.counts[k]) << "level " << e.level << " column " << k;
  }
  EXPECT_EQ(m.levels[6]->levelMarker, "*6t level");
}

TEST(MenuTable, EveryEntryIsThirteenCharactersAndTheBottomEdgeFifteen) {
  const MenuSystem m = built();
  for (int l = 1; l <= m.levelCount; ++l) {
    const MenuLevel& level = *m.levels[static_cast<size_t>(l)];
    for (int k = 0; k <= level.lastColumn; ++k)
      for (int i = 0; i <= level.itemCount[k]; ++i)
        EXPECT_EQ(level.entryText[k][i].size(), 13u) << l << "/" << k << "/" << i;
  }
  EXPECT_EQ(m.levels[1]->entryText[5][0], "Exit         ");
  EXPECT_EQ(m.levels[1]->entryText[1][0], "File Ops    G");
  EXPECT_EQ(m.levels[1]->entryText[2][0], "et Name/Uses ");
  EXPECT_EQ(m.levels[2]->entryText[2][0], "Return       ");
  EXPECT_EQ(m.levels[1]->entryText[0][6], "Copyright    ");
  EXPECT_EQ(m.bottomEdge, "\xC8" + std::string(13, '\xCD') + "\xBC");
}

TEST(MenuTable, LongRowsAreCutToThirteen) {
  MenuSystem m;
  m.text = {"*1st", "A header far too long", " an item far too long"};
  buildMenuLevels(m);
  ASSERT_EQ(m.levelCount, 1);
  EXPECT_EQ(m.levels[1]->entryText[0][0], "A header far ");
  EXPECT_EQ(m.levels[1]->entryText[0][1], "an item far t");
}

// The selection codes that the dispatcher acts on: each
// item's code, its text and what it does.
TEST(MenuTable, RowsBeyondTheLimitsAreLeftOut) {
  MenuSystem m;
  m.text = {"*1st"};
  for (int k = 0; k < 17; ++k) {
    m.text.push_back("Column " + std::to_string(k));
    for (int i = 0; i < 16; ++i) m.text.push_back(" item " + std::to_string(i));
  }
  m.text.push_back("*2nd");
  m.text.push_back("Next");
  buildMenuLevels(m);
  ASSERT_EQ(m.levelCount, 2);
  const MenuLevel& level = *m.levels[1];
  EXPECT_EQ(level.lastColumn, 15);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(level.itemCount[k], 15) << k;
  EXPECT_EQ(level.entryText[15][0], "Column 15    ");
  EXPECT_EQ(level.entryText[15][15], "item 14      ");
  EXPECT_EQ(m.levels[2]->entryText[0][0], "Next         ");
}

TEST(MenuTable, CodesOfTheItemsAndTheirActions) {
  const MenuSystem m = built();
  struct Case {
    int code;
    std::string text;
    Act act;
    int a = 0, b = 0;
  };
  const Case table[] = {
      {101, "Program Ops  ", Act::help, static_cast<int>(HelpSet::general)},
      {105, "General Info ", Act::help, static_cast<int>(HelpSet::information)},
      {106, "Copyright    ", Act::title},
      {116, "Load         ", Act::goTo, 2, 0},
      {117, "Directory    ", Act::goTo, 3, 0},
      {131, "Name         ", Act::goTo, 5, 0},
      {132, "Use          ", Act::goTo, 5, 1},
      {133, "Comment      ", Act::goTo, 5, 2},
      {146, "Date         ", Act::goTo, 6, 0},
      {147, "Select Search", Act::run},
      {167, "Help         ", Act::help, static_cast<int>(HelpSet::totals)},
      {176, "TO DOS       ", Act::leave},
      {177, "Return       ", Act::goTo, 1, 0},
      {231, "Main Menu    ", Act::goTo, 1, 0},
      {232, "Quit         ", Act::leave},
      {301, "Default Drive", Act::listDrive, 0},
      {305, "D:>          ", Act::listDrive, 'D'},
      {317, "Quit         ", Act::leave},
      {401, "File Names   ", Act::none},
      {403, "Return       ", Act::none},
      {504, "Return       ", Act::goTo, 1, 2},
      {533, "Return       ", Act::goTo, 1, 2},
      {546, "Names        ", Act::help, static_cast<int>(HelpSet::getName)},
      {562, "Select Menu  ", Act::goTo, 1, 2},
      {601, "2021         ", Act::startDate},
      {606, "2026         ", Act::startDate},
      {616, "2021         ", Act::stopDate},
      {621, "2026         ", Act::stopDate},
      {631, "January      ", Act::startDate},
      {642, "December     ", Act::startDate},
      {643, "Return       ", Act::goTo, 1, 3},
      {657, "December     ", Act::stopDate},
      {658, "Return       ", Act::goTo, 1, 3},
      {661, "Start/Stop   ", Act::run},
      {676, "Pick Date    ", Act::goTo, 1, 3},
      {677, "Main Menu    ", Act::goTo, 1, 0},
  };
  for (const Case& c : table) {
    const int level = c.code / 100, column = (c.code % 100 - 1) / 15,
              item = (c.code % 100 - 1) % 15 + 1;
    ASSERT_EQ(selectionCode(level, column, item), c.code);
    const MenuLevel& l = *m.levels[static_cast<size_t>(level)];
    ASSERT_LE(item, l.itemCount[column]) << c.code;
    EXPECT_EQ(l.entryText[column][item], c.text) << c.code;
    const MenuRow* row = l.entryRow[column][item];
    ASSERT_NE(row, nullptr) << c.code;
    EXPECT_EQ(row->act, c.act) << c.code;
    if (c.act == Act::goTo || c.act == Act::help || c.act == Act::listDrive) {
      EXPECT_EQ(row->a, c.a) << c.code;
      EXPECT_EQ(row->b, c.b) << c.code;
    }
  }
}

TEST(MenuTable, EveryCodeIsUniqueAndEveryRunItemHasItsRoutine) {
  const MenuSystem m = built();
  std::set<int> codes;
  for (int l = 1; l <= m.levelCount; ++l) {
    const MenuLevel& level = *m.levels[static_cast<size_t>(l)];
    for (int k = 0; k <= level.lastColumn; ++k)
      for (int i = 1; i <= level.itemCount[k]; ++i) {
        EXPECT_TRUE(codes.insert(selectionCode(l, k, i)).second) << selectionCode(l, k, i);
        const MenuRow* row = level.entryRow[k][i];
        ASSERT_NE(row, nullptr);
        if (row->act == Act::run) {
          EXPECT_NE(row->fn, nullptr) << selectionCode(l, k, i);
        }
      }
  }
  EXPECT_EQ(codes.size(), 99u);
}

TEST(MenuTable, YearItemsAreTheCurrentYearAndTheFiveBefore) {
  for (int year : {1994, 2026, 2099}) {
    const MenuSystem m = built(year);
    EXPECT_EQ(m.firstYear, year - 5);
    for (int column : {0, 1})
      for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(m.levels[6]->entryText[column][i],
                  std::to_string(year - 6 + i) + std::string(9, ' '));
  }
}

TEST(MenuTable, VideoSegmentFollowsTheMode) {
  MenuSystem m;
  selectVideoSegment(m, 7);
  EXPECT_EQ(m.videoSegment, 0xB000);
  selectVideoSegment(m, 3);
  EXPECT_EQ(m.videoSegment, 0xB800);
}

}  // namespace
}  // namespace tallysum::menu
