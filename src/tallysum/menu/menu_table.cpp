/*
 * Holds the whole menu tree as one flat list of rows fixed at compile time and unfolds it into
 * levels, columns and items. loadMenuText copies the rows' texts, with the years filled in, next
 * to pointers to the rows. buildMenuLevels then splits that list by the first character of each
 * text and links each item it keeps to its row, where performChoice finds the action. The two have
 * to run in that order.
 */
#include "tallysum/menu/menu_table.h"

#include <algorithm>

#include "tallysum/menu/editors.h"
#include "tallysum/menu/help_pages.h"
#include "tallysum/menu/log_selection.h"
#include "tallysum/report_actions.h"

namespace tallysum::menu {

namespace {

// The first character gives a row its role in buildMenuLevels: '*' starts a level, a blank marks
// an item, anything else a header. marker and header therefore build the same kind of row, and the
// text must bring the right first character itself.
constexpr MenuRow marker(std::string_view text) {
  return {text};
}
constexpr MenuRow header(std::string_view text) {
  return {text};
}
constexpr MenuRow item(std::string_view text, Act act = Act::none, int a = 0, int b = 0) {
  return {text, act, a, b};
}
constexpr MenuRow call(std::string_view text, void (*fn)(TotalsSettings&)) {
  return {text, Act::run, 0, 0, fn};
}
// The set travels as an int in a; performChoice casts it back to HelpSet.
constexpr MenuRow help(std::string_view text, HelpSet set) {
  return {text, Act::help, static_cast<int>(set)};
}
constexpr MenuRow goTo(std::string_view text, int level, int column) {
  return {text, Act::goTo, level, column};
}
// The blank makes the row an item and satisfies everyRowFilled; loadMenuText puts the year in its
// place. yearsBack 0 is a real value, the current year, so rows without a year need a negative
// one.
constexpr MenuRow year(Act act, int yearsBack) {
  return {" ", act, 0, 0, nullptr, yearsBack};
}

// The menu tree. A row's selection code is level × 100 + column × 15 + item
// (column from 0, item from 1), written after it; adding or moving a row
// moves the codes behind it in its column, and the action moves with it.
// clang-format off
constexpr std::array<MenuRow, kMenuRows> kRows = {
    marker("*1st"),
    header("Help/Info"),
    help(" Program Ops", HelpSet::general),          // 101
    help(" File", HelpSet::file),                    // 102
    help(" Pick/Set", HelpSet::options),             // 103
    help(" Totals", HelpSet::totals),                // 104
    help(" General Info", HelpSet::information),     // 105
    item(" Copyright", Act::title),                  // 106
    // The "G" of the next header ends this one: on the bar the two run
    // together into "Get Name/Uses", one column left of its slot.
    header("File Ops    G"),
    goTo(" Load", 2, 0),                             // 116
    goTo(" Directory", 3, 0),                        // 117
    help(" Help", HelpSet::fileOps),                 // 118
    header("et Name/Uses"),
    goTo(" Name", 5, 0),                             // 131
    goTo(" Use", 5, 1),                              // 132
    goTo(" Comment", 5, 2),                          // 133
    help(" Help", HelpSet::getNameUses),             // 134
    header("Set Search"),
    goTo(" Date", 6, 0),                             // 146
    call(" Select Search", pickSearchOption),        // 147
    help(" Examples", HelpSet::examples),            // 148
    help(" Help", HelpSet::setSearch),               // 149
    header("Print Totals"),
    call(" Screen", tallysum::reportToScreen),         // 161
    call(" Printer", tallysum::reportToPrinter),       // 162
    call(" File", tallysum::reportToFile),             // 163
    call(" Short Output", tallysum::chooseShort),      // 164
    call(" Long Output", tallysum::chooseLong),        // 165
    call(" DIF Output", tallysum::exportDif),          // 166
    help(" Help", HelpSet::totals),                  // 167
    header("Exit"),
    item(" TO DOS", Act::leave),                     // 176
    goTo(" Return", 1, 0),                           // 177

    marker("*2nd"),
    header("Load"),
    call(" Default File", useDefaultLogFile),        // 201
    call(" New File", chooseLogFile),                // 202
    header("Drive/Path"),
    call(" Change Drive", changeDrive),              // 216
    call(" Change Path", changePath),                // 217
    header("Return "),
    goTo(" Main Menu", 1, 0),                        // 231
    item(" Quit", Act::leave),                       // 232

    marker("*3rd"),
    header("Directory"),
    item(" Default Drive", Act::listDrive, 0),       // 301
    item(" A:>", Act::listDrive, 'A'),               // 302
    item(" B:>", Act::listDrive, 'B'),               // 303
    item(" C:>", Act::listDrive, 'C'),               // 304
    item(" D:>", Act::listDrive, 'D'),               // 305
    header("Exit"),
    goTo(" Main Menu", 1, 0),                        // 316
    item(" Quit", Act::leave),                       // 317

    // No choice opens level 4; it keeps its number so that 5 and 6 stay.
    marker("*4th"),
    header("Help"),
    item(" File Names"),                             // 401
    item(" Directory"),                              // 402
    item(" Return"),                                 // 403

    marker("*5th"),
    header("Pick Name"),
    call(" Add Names", addSearchName),               // 501
    call(" Delete Names", deleteSearchName),         // 502
    help(" Help", HelpSet::getName),                 // 503
    goTo(" Return", 1, 2),                           // 504
    header("Pick Use"),
    call(" Add Use", addSearchUse),                  // 516
    call(" Delete Use", deleteSearchUse),            // 517
    help(" Help", HelpSet::getUse),                  // 518
    goTo(" Return", 1, 2),                           // 519
    header("Pick Comment"),
    call(" Add", enterSearchComment),                // 531
    call(" Delete", clearSearchComment),             // 532
    goTo(" Return", 1, 2),                           // 533
    header("Help"),
    help(" Names", HelpSet::getName),                // 546
    help(" Uses", HelpSet::getUse),                  // 547
    help(" Comments", HelpSet::comment),             // 548
    header("Exit"),
    goTo(" Main Menu", 1, 2),                        // 561
    goTo(" Select Menu", 1, 2),                      // 562

    marker("*6t level"),
    header("Start Year"),  // the current year and the five before it
    year(Act::startDate, 5), year(Act::startDate, 4), year(Act::startDate, 3),   // 601-603
    year(Act::startDate, 2), year(Act::startDate, 1), year(Act::startDate, 0),   // 604-606
    header("Stop Year"),
    year(Act::stopDate, 5), year(Act::stopDate, 4), year(Act::stopDate, 3),      // 616-618
    year(Act::stopDate, 2), year(Act::stopDate, 1), year(Act::stopDate, 0),      // 619-621
    header("Start Month"),
    item(" January", Act::startDate),                // 631: month = code - 630
    item(" February", Act::startDate),
    item(" March", Act::startDate),
    item(" April", Act::startDate),
    item(" May", Act::startDate),
    item(" June", Act::startDate),
    item(" July", Act::startDate),
    item(" August", Act::startDate),
    item(" September", Act::startDate),
    item(" October", Act::startDate),
    item(" November", Act::startDate),
    item(" December", Act::startDate),               // 642
    goTo(" Return", 1, 3),                           // 643
    header("Stop Month"),
    item(" January", Act::stopDate),                 // 646: month = code - 645
    item(" February", Act::stopDate),
    item(" March", Act::stopDate),
    item(" April", Act::stopDate),
    item(" May", Act::stopDate),
    item(" June", Act::stopDate),
    item(" July", Act::stopDate),
    item(" August", Act::stopDate),
    item(" September", Act::stopDate),
    item(" October", Act::stopDate),
    item(" November", Act::stopDate),
    item(" December", Act::stopDate),                // 657
    goTo(" Return", 1, 3),                           // 658
    header("Day"),
    call(" Start/Stop", editSearchDays),             // 661
    header("Return"),
    goTo(" Pick Date", 1, 3),                        // 676
    goTo(" Main Menu", 1, 0),                        // 677
};
// clang-format on

constexpr bool everyRowFilled() {
  // Too many rows would not compile, but too few would: std::array fills the rest with default
  // rows, whose text is empty. buildMenuLevels would take such a row for a header without a name.
  for (const MenuRow& row : kRows)
    if (row.text.empty()) return false;
  return true;
}
static_assert(everyRowFilled(), "the menu table has exactly kMenuRows rows");

// Extended with 12 blanks and cut: every entry is exactly 13 characters.
std::string entryOf(std::string_view row) {
  // One character of text plus 12 blanks already makes 13, so the text must not be empty here.
  // "Load" grows to 16 characters and is cut to 13. The fixed width keeps the right border of a
  // list in one column.
  return (std::string(row) + std::string(12, ' ')).substr(0, kEntryWidth);
}

}  // namespace

const std::array<MenuRow, kMenuRows>& menuRows() {
  return kRows;
}

int selectionCode(int level, int column, int item) {
  // Column 2, item 3 of level 1 gives 30 + 100 + 3 = 133. The step of 15 leaves room for the 13
  // items of a month column: Start Month runs from 631 to 643, and the next column starts at 646.
  return column * 15 + level * 100 + item;
}

void loadMenuText(MenuSystem& menus, int currentYear) {
  // The oldest year on offer, handed to the date editors by performChoice. It has to agree with
  // the largest yearsBack in the table, 5: 2021 for 2026.
  menus.firstYear = currentYear - (kYearItems - 1);
  // text and rowOf are filled in step: the same index in both means the same row, which
  // buildMenuLevels relies on.
  menus.text.clear();
  menus.rowOf.clear();
  for (const MenuRow& row : kRows) {
    if (row.yearsBack >= 0)
      menus.text.push_back(" " + std::to_string(currentYear - row.yearsBack));
    else
      menus.text.emplace_back(row.text);
    // Points into the static kRows, so the pointer stays valid however long the menus live.
    menus.rowOf.push_back(&row);
  }
}

// Each pass of the outer loop starts on a marker, and the inner loop stops at the next one without
// consuming it. Levels are stored from 1, so the level number of a goTo is the index into levels.
void buildMenuLevels(MenuSystem& menus) {
  menus.levelCount = 0;
  size_t row = 0;
  while (row < menus.text.size() && menus.levelCount < kMaxLevels) {
    auto level = std::make_unique<MenuLevel>();
    level->levelMarker = menus.text[row].substr(0, kEntryWidth);
    int column = -1, items = 0;
    bool full = false;  // rows beyond the limits have nowhere to go
    for (++row; row < menus.text.size() && menus.text[row].rfind('*', 0) != 0; ++row) {
      const std::string& text = menus.text[row];
      if (!text.empty() && text[0] == ' ') {
        // Items before the first header or under a dropped one are skipped. Slot 0 is the
        // header's, so a column holds at most kMaxEntries - 1 items.
        if (column < 0 || full || items + 1 >= kMaxEntries) continue;
        ++items;
        level->entryText[column][items] = entryOf(std::string_view(text).substr(1));
        // Without a matching row the entry gets null, and choosing it shows its index.
        level->entryRow[column][items] = row < menus.rowOf.size() ? menus.rowOf[row] : nullptr;
      } else {
        // Once set, full stays set for the rest of the level, so the items of a dropped header do
        // not end up in the last column kept.
        full = column + 1 >= kMaxColumns;
        if (full) continue;
        // The count is known only when the column ends: at the next header here, at the level's
        // end below. In level 2, Drive/Path stores the 2 items of Load.
        if (column >= 0) level->itemCount[column] = static_cast<int16_t>(items);
        ++column;
        level->entryText[column][0] = entryOf(text);
        items = 0;
      }
    }
    if (column >= 0) level->itemCount[column] = static_cast<int16_t>(items);
    // Stays -1 when the level has no header.
    level->lastColumn = static_cast<int16_t>(column);
    menus.levels[++menus.levelCount] = std::move(level);
  }
  // 15 characters, as wide as a list row: 13 of text between two borders.
  menus.bottomEdge = std::string(1, '\xC8') + std::string(13, '\xCD') + '\xBC';
}

void selectVideoSegment(MenuSystem& menus, int videoMode) {
  // Mode 7 is the monochrome text mode, with its screen memory at segment B000; colour text lies
  // at B800.
  menus.videoSegment = videoMode == 7 ? 0xB000 : 0xB800;
}

}  // namespace tallysum::menu
