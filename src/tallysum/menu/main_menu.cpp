/*
 * Runs the interactive session as a loop over one MenuPosition: selectFromMenu writes the chosen
 * column and item into it, and performChoice looks up the table row behind them and acts on it. An
 * action either changes the position, works with the shared TotalsSettings, or sets leaving, which
 * ends the loop. The menus must be loaded and then built before the first pass.
 */
#include "tallysum/menu/main_menu.h"

#include <cctype>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/screen.h"
#include "screens/frames.h"
#include "tallysum/menu/editors.h"
#include "tallysum/menu/engine_api.h"
#include "tallysum/menu/help_pages.h"
#include "tallysum/menu/log_selection.h"
#include "tallysum/menu/menu_engine.h"

namespace tallysum::menu {

namespace {

void showIndex(int code, const TotalsSettings& settings) {
  writeIndex(code);
  platform::delayMs(1000);
  redrawScreen(settings);
}

}  // namespace

void writeIndex(int code) {
  platform::gotoXY(15, 15);
  platform::write("Index :");
  platform::writeNumber(code);
  platform::writeLn();
}

bool confirmExit() {
  screens::openFrame(14, 13, 50, 18, screens::FrameStyle::single);
  platform::writeLn("Do You really want to ");
  platform::write("Exit  to DOS?  [N] ");
  const uint8_t key = platform::readAnswerKey();
  screens::clearFullScreen();
  return std::toupper(key) == 'Y';
}

void performChoice(const MenuSystem& menus, MenuPosition& at, TotalsSettings& settings) {
  const int code = selectionCode(at.level, at.column, at.item);
  // Must come before the lookup: slot 0 of a column holds its header and has no table row, so ESC
  // would end in showIndex.
  if (at.column == 0 && at.item == 0) {  // ESC, on any level
    at.leaving = true;
    return;
  }
  const MenuLevel& level = *menus.levels[static_cast<size_t>(at.level)];
  const MenuRow* row = level.entryRow[static_cast<size_t>(at.column)][static_cast<size_t>(at.item)];
  if (row == nullptr) return showIndex(code, settings);
  switch (row->act) {
    case Act::none:
      return showIndex(code, settings);
    case Act::goTo:
      // Only the position changes; the loop opens the new level on its next pass. " Comment" (133)
      // has a 5 and b 2, so it opens Pick Comment of level 5.
      at.level = row->a;
      at.column = static_cast<int16_t>(row->b);
      at.item = 1;
      return;
    case Act::help:
      return showHelpPages(static_cast<HelpSet>(row->a));
    case Act::title:
      return showTitleScreen(settings);
    case Act::leave:
      // After a No the position is untouched, so the menu opens again on the same item.
      at.leaving = confirmExit();
      return;
    case Act::run:
      return row->fn(settings);
    case Act::startDate:
      // Year and month rows share this act, and the code tells them apart: 601 to 606 are years,
      // 631 to 642 months.
      return setStartYearMonth(settings, code, menus.firstYear);
    case Act::stopDate:
      return setStopYearMonth(settings, code, menus.firstYear);
    case Act::listDrive:
      return listLogFiles(settings, row->a != 0 ? static_cast<char>(row->a) : settings.listDrive);
  }
}

bool runMainMenu(TotalsSettings& settings) {
  MenuSystem menus;
  loadMenuText(menus, platform::readClock().year);
  showCursor();
  selectVideoSegment(menus, screens::display().videoMode);
  buildMenuLevels(menus);
  MenuPosition at;
  while (!at.leaving) {
    if (!selectFromMenu(menus, *menus.levels[static_cast<size_t>(at.level)], at.column, at.item,
                        settings))
      return false;
    performChoice(menus, at, settings);
  }
  return true;
}

platform::Ending runTallySum() {
  TotalsSettings settings;
  startTotals(settings);
  // Ctrl-Break leaves the redrawn screen and the directory as they are.
  if (!runMainMenu(settings)) return {0, platform::ScreenLeft::asDrawn, {}};
  return quitTotalsProgram();
}

}  // namespace tallysum::menu
