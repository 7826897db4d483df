// The pull-down engine: one menu level as a bar on row 1 with the current
// column's list under it, written straight into the screen's cells.
#pragma once
#include <cstdint>
#include <string_view>

#include "tallysum/menu/menu_table.h"

namespace tallysum::menu {

// Shows the level from column and item and returns the choice in them;
// column 0 and item 0 mean ESC. False after Ctrl-Break, which ends the
// program at once (the screen redrawn, exit code 0).
[[nodiscard]] bool selectFromMenu(const MenuSystem& menus, const MenuLevel& level, int16_t& column,
                                  int16_t& item, const TotalsSettings& settings);

// Styles of writeAt: 0 lists and erasing, 1 the highlighted item, 2 the bar.
void writeAt(int x, int y, int style, std::string_view text);
uint8_t styleAttribute(int style);
void hideCursor();
void showCursor();

}  // namespace tallysum::menu
