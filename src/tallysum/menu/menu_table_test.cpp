/*
 * Builds the menu levels from the row table or from rows made by hand, and checks their shape,
 * their texts and what choosing their items does. Each test makes its own MenuSystem, so no state
 * passes between tests. The text has to be there before the levels are built from it, and a choice
 * is performed only on built levels. Levels count from 1 and columns from 0; entry 0 of a column
 * is its header, so items count from 1 too. The tests that choose items hand a position and
 * settings to performChoice and read the outcome from them.
 */
#include "tallysum/menu/menu_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tallysum/menu/help_pages.h"
#include "tallysum/menu/main_menu.h"
#include "tallysum/settings.h"

namespace tallysum::menu {
namespace {

// buildMenuLevels works on the text that loadMenuText fills, so the order matters. The year is
// passed in, not read from the clock, so that the expected year items hold whenever the tests run.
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
  // Each count is the items of one column without its header, and the size of counts is the number
  // of columns. Level 1 has 6 columns and 6 + 3 + 4 + 4 + 7 + 2 = 26 items.
  const Expected table[] = {
      {1, '1', {6, 3, 4, 4, 7, 2}},
      {2, '2', {2, 2, 2}},
      {3, '3', {5, 2}},
      {4, '4', {3}},
      {5, '5', {4, 4, 3, 3, 2}},
      {6, '6', {6, 6, 13, 13, 1, 2}},
  };
  int markers = 0, headers = 0, items = 0;
  // The first character alone decides the kind of row; an empty row would count as a header. The
  // three sums account for the whole table: 6 + 23 + 99 = 128.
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
    // lastColumn is an index, -1 for a level without columns, hence the + 1. A wrong number of
    // columns stops the test here, before the loop compares columns the level does not have.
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
    // Both bounds are inclusive: lastColumn is an index, and itemCount leaves out the header that
    // entry 0 holds.
    for (int k = 0; k <= level.lastColumn; ++k)
      for (int i = 0; i <= level.itemCount[k]; ++i)
        EXPECT_EQ(level.entryText[k][i].size(), 13u) << l << "/" << k << "/" << i;
  }
  EXPECT_EQ(m.levels[1]->entryText[5][0], "Exit         ");
  EXPECT_EQ(m.levels[1]->entryText[1][0], "File Ops    G");
  EXPECT_EQ(m.levels[1]->entryText[2][0], "et Name/Uses ");
  EXPECT_EQ(m.levels[2]->entryText[2][0], "Return       ");
  EXPECT_EQ(m.levels[1]->entryText[0][6], "Copyright    ");
  // One corner, 13 line characters and one corner make 15, an entry's width with a border on
  // either side.
  EXPECT_EQ(m.bottomEdge, "\xC8" + std::string(13, '\xCD') + "\xBC");
}

TEST(MenuTable, LongRowsAreCutToThirteen) {
  MenuSystem m;
  // The item loses its leading space before the cut, so its 13 characters run from "an" to the
  // first letter of "too"; the header is cut from its own first character. rowOf stays empty here,
  // so the build has to manage without it.
  m.text = {"*1st", "A header far too long", " an item far too long"};
  buildMenuLevels(m);
  ASSERT_EQ(m.levelCount, 1);
  EXPECT_EQ(m.levels[1]->entryText[0][0], "A header far ");
  EXPECT_EQ(m.levels[1]->entryText[0][1], "an item far t");
}

TEST(MenuTable, RowsBeyondTheLimitsAreLeftOut) {
  MenuSystem m;
  m.text = {"*1st"};
  // 17 columns of 16 items go one over each limit: kMaxColumns is 16, and the 16 of kMaxEntries
  // include the header, which leaves 15 items.
  for (int k = 0; k < 17; ++k) {
    m.text.push_back("Column " + std::to_string(k));
    for (int i = 0; i < 16; ++i) m.text.push_back(" item " + std::to_string(i));
  }
  m.text.push_back("*2nd");
  m.text.push_back("Next");
  buildMenuLevels(m);
  // The surplus must not swallow what follows it: the second marker still opens a level of its
  // own.
  ASSERT_EQ(m.levelCount, 2);
  const MenuLevel& level = *m.levels[1];
  EXPECT_EQ(level.lastColumn, 15);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(level.itemCount[k], 15) << k;
  EXPECT_EQ(level.entryText[15][0], "Column 15    ");
  // The texts count from 0 and the items from 1, so item 15 reads "item 14", and "item 15" is the
  // one left out.
  EXPECT_EQ(level.entryText[15][15], "item 14      ");
  EXPECT_EQ(m.levels[2]->entryText[0][0], "Next         ");
}

// Each item where a person finds it (level, column from the left, item from
// the top) with its text and what choosing it does; choosing a Return, Main
// Menu or sub-menu item leads to where it says, a year or month item sets
// the date.
TEST(MenuTable, TheItemsWhereTheyStandAndWhatChoosingThemDoes) {
  const MenuSystem m = built();
  struct Case {
    int level, column, item;
    std::string text;
    Act act;
    int a = 0, b = 0;
  };
  const Case table[] = {
      {1, 0, 1, "Program Ops  ", Act::help, static_cast<int>(HelpSet::general)},
      {1, 0, 5, "General Info ", Act::help, static_cast<int>(HelpSet::information)},
      {1, 0, 6, "Copyright    ", Act::title},
      {1, 1, 1, "Load         ", Act::goTo, 2, 0},
      {1, 1, 2, "Directory    ", Act::goTo, 3, 0},
      {1, 2, 1, "Name         ", Act::goTo, 5, 0},
      {1, 2, 2, "Use          ", Act::goTo, 5, 1},
      {1, 2, 3, "Comment      ", Act::goTo, 5, 2},
      {1, 3, 1, "Date         ", Act::goTo, 6, 0},
      {1, 3, 2, "Select Search", Act::run},
      {1, 4, 7, "Help         ", Act::help, static_cast<int>(HelpSet::totals)},
      {1, 5, 1, "TO DOS       ", Act::leave},
      {1, 5, 2, "Return       ", Act::goTo, 1, 0},
      {2, 2, 1, "Main Menu    ", Act::goTo, 1, 0},
      {2, 2, 2, "Quit         ", Act::leave},
      {3, 0, 1, "Default Drive", Act::listDrive, 0},
      {3, 0, 5, "D:>          ", Act::listDrive, 'D'},
      {3, 1, 2, "Quit         ", Act::leave},
      {4, 0, 1, "File Names   ", Act::none},
      {4, 0, 3, "Return       ", Act::none},
      {5, 0, 4, "Return       ", Act::goTo, 1, 2},
      {5, 2, 3, "Return       ", Act::goTo, 1, 2},
      {5, 3, 1, "Names        ", Act::help, static_cast<int>(HelpSet::getName)},
      {5, 4, 2, "Select Menu  ", Act::goTo, 1, 2},
      {6, 0, 1, "2021         ", Act::startDate},
      {6, 0, 6, "2026         ", Act::startDate},
      {6, 1, 1, "2021         ", Act::stopDate},
      {6, 1, 6, "2026         ", Act::stopDate},
      {6, 2, 1, "January      ", Act::startDate},
      {6, 2, 12, "December     ", Act::startDate},
      {6, 2, 13, "Return       ", Act::goTo, 1, 3},
      {6, 3, 12, "December     ", Act::stopDate},
      {6, 3, 13, "Return       ", Act::goTo, 1, 3},
      {6, 4, 1, "Start/Stop   ", Act::run},
      {6, 5, 1, "Pick Date    ", Act::goTo, 1, 3},
      {6, 5, 2, "Main Menu    ", Act::goTo, 1, 0},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(testing::Message()
                 << "level " << c.level << ", column " << c.column << ", item " << c.item);
    const MenuLevel& l = *m.levels[static_cast<size_t>(c.level)];
    // Comes before the reads below, since an item past the count has no row to look at.
    ASSERT_LE(c.item, l.itemCount[c.column]);
    EXPECT_EQ(l.entryText[c.column][c.item], c.text);
    const MenuRow* row = l.entryRow[c.column][c.item];
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->act, c.act);
    if (c.act == Act::help || c.act == Act::listDrive) {
      EXPECT_EQ(row->a, c.a);
    }
    if (c.act == Act::goTo) {
      // The position starts on the chosen item and performChoice moves it: from level 5, column 2,
      // item 3 it has to end at level 1, column 2, item 1.
      MenuPosition at{c.level, static_cast<int16_t>(c.column), static_cast<int16_t>(c.item)};
      TotalsSettings settings;
      performChoice(m, at, settings);
      EXPECT_EQ(at.level, c.a);
      EXPECT_EQ(at.column, c.b);
      EXPECT_EQ(at.item, 1) << "the highlight on the first item there";
      EXPECT_FALSE(at.leaving);
    }
  }
}

// The year and month items set the start or stop date and leave its day.
TEST(MenuTable, AYearOrMonthItemSetsThatPartOfItsDate) {
  const MenuSystem m = built(2026);
  TotalsSettings settings;
  struct Case {
    int column, item;
    int32_t start, stop;  // YYYYMMDD after the choice
  };
  // The settings carry over from case to case, so each row expects all choices so far and depends
  // on the order. The third changes only the stop year, and the start is still 20260315 from the
  // second. In the last the day stays 31 although the month becomes February.
  const Case cases[] = {
      {0, 1, 20210315, 20261231},   // start year, the first: 2021
      {0, 6, 20260315, 20261231},   // start year 2026
      {1, 1, 20260315, 20211231},   // stop year 2021
      {2, 12, 20261215, 20211231},  // start month December
      {2, 1, 20260115, 20211231},   // start month January
      {3, 2, 20260115, 20210231},   // stop month February
  };
  settings.startDate = 20240315;
  settings.stopDate = 20261231;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "column " << c.column << ", item " << c.item);
    MenuPosition at{6, static_cast<int16_t>(c.column), static_cast<int16_t>(c.item)};
    performChoice(m, at, settings);
    EXPECT_EQ(settings.startDate, c.start);
    EXPECT_EQ(settings.stopDate, c.stop);
    EXPECT_EQ(at.level, 6) << "the menu stays";
  }
}

TEST(MenuTable, EveryCodeIsUniqueAndEveryRunItemHasItsRoutine) {
  const MenuSystem m = built();
  std::set<int> codes;
  for (int l = 1; l <= m.levelCount; ++l) {
    const MenuLevel& level = *m.levels[static_cast<size_t>(l)];
    for (int k = 0; k <= level.lastColumn; ++k)
      for (int i = 1; i <= level.itemCount[k]; ++i) {
        // second is false when the code is already in the set. Columns step by 15 and hold at most
        // 15 items, so column 0 ends at 15 and column 1 starts at 16. The highest code here is 600
        // + 5 × 15 + 2 = 677.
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
    // Item i shows year - 6 + i: for 1994, item 1 is 1989 and item 6 is 1994. Four digits and nine
    // spaces fill the 13 characters.
    EXPECT_EQ(m.firstYear, year - 5);
    for (int column : {0, 1})
      for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(m.levels[6]->entryText[column][i],
                  std::to_string(year - 6 + i) + std::string(9, ' '));
  }
}

TEST(MenuTable, VideoSegmentFollowsTheMode) {
  MenuSystem m;
  // Mode 7 goes first because 0xB800 is also the default: the second call then has to change the
  // value back, not just leave it.
  selectVideoSegment(m, 7);
  EXPECT_EQ(m.videoSegment, 0xB000);
  selectVideoSegment(m, 3);
  EXPECT_EQ(m.videoSegment, 0xB800);
}

}  // namespace
}  // namespace tallysum::menu
