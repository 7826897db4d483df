// TALLYSUM's pull-down menus as data: the rows of the six levels, each item
// with the action its selection code stands for, and the levels built from
// them when the menu loop starts.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tallysum/settings.h"

namespace tallysum::menu {

// What choosing an item does (the dispatcher performs it).
enum class Act : uint8_t {
  none,       // no action: "Index :" and the selection code
  goTo,       // to level a, column b, item 1
  help,       // the help pages of set a (HelpSet)
  title,      // the title screen
  leave,      // leaving := confirmExit
  run,        // fn()
  startDate,  // setStartYearMonth(code)
  stopDate,   // setStopYearMonth(code)
  listDrive,  // listLogFiles(a), or the listDrive setting when a is 0
};

struct MenuRow {
  std::string_view text;  // "*" a level marker, " " an item, anything else a header
  Act act = Act::none;
  int a = 0, b = 0;
  void (*fn)(TotalsSettings&) = nullptr;
  // An item whose text is a year: the current year minus yearsBack.
  int yearsBack = -1;
};

inline constexpr int kMenuRows = 128;
inline constexpr int kEntryWidth = 13;
inline constexpr int kMaxColumns = 16, kMaxEntries = 16, kMaxLevels = 15;
// Year items: this many years, the current one last.
inline constexpr int kYearItems = 6;

// The rows in table order, each item with its action.
const std::array<MenuRow, kMenuRows>& menuRows();

struct MenuLevel {
  std::array<int16_t, kMaxColumns> itemCount{};
  // Entry 0 of a column is its header; every entry is exactly 13 characters.
  std::array<std::array<std::string, kMaxEntries>, kMaxColumns> entryText{};
  std::array<std::array<const MenuRow*, kMaxEntries>, kMaxColumns> entryRow{};
  std::string levelMarker;
  int16_t lastColumn = -1;
  char digit() const { return levelMarker.size() > 1 ? levelMarker[1] : ' '; }
};

struct MenuSystem {
  std::vector<std::string> text;                                    // MenuText
  std::vector<const MenuRow*> rowOf;                                // the row each text came from
  std::array<std::unique_ptr<MenuLevel>, kMaxLevels + 1> levels{};  // from 1
  int levelCount = 0;
  std::string bottomEdge;
  uint16_t videoSegment = 0xB800;
  int firstYear = 0;  // the year of item 1 of the year columns
};

// Fills text from the rows; year items show firstYear onwards.
void loadMenuText(MenuSystem& menus, int currentYear);
void buildMenuLevels(MenuSystem& menus);
void selectVideoSegment(MenuSystem& menus, int videoMode);

// level × 100 + column × 15 + item.
int selectionCode(int level, int column, int item);

}  // namespace tallysum::menu
