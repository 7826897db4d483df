// What the menus take from the engine: the settings, the status panel and
// the redrawn screen.
#pragma once
#include "tallysum/program.h"
#include "tallysum/settings.h"

namespace totals::menu {

using totals::redrawScreen;
using totals::totalsSettings;

}  // namespace totals::menu
