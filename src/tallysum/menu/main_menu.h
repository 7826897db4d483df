// The menu loop: the engine shows a level, the chosen item's selection code
// decides the action, until the user leaves.
#pragma once
#include <cstdint>

#include "platform/program.h"
#include "tallysum/menu/menu_table.h"
#include "tallysum/settings.h"

namespace tallysum::menu {

// Builds the menus and runs them until the user leaves: false when Ctrl-Break
// ended them, and with them the program.
[[nodiscard]] bool runMainMenu(TotalsSettings& settings);
// The whole interactive run, its settings built here and handed down; its
// ending goes to platform::endProgram.
platform::Ending runTallySum();
// "Exit  to DOS?": true only for Y.
bool confirmExit();

// Where the loop stands between choices.
struct MenuPosition {
  int level = 1;
  int16_t column = 0, item = 1;
  bool leaving = false;
};
// A code without an action: "Index :" and the code at 15, 15 of the window
// (shown for a second, then the screen is redrawn).
void writeIndex(int code);
// The action of the item at the position (column 0 and item 0: ESC).
void performChoice(const MenuSystem& menus, MenuPosition& at, TotalsSettings& settings);

}  // namespace tallysum::menu
