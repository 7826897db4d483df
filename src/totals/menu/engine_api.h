// What the menus take from the engine: the settings, the status panel and
// the redrawn screen.
#pragma once
#include "totals/program.h"
#include "totals/settings.h"

namespace totals::menu {

using totals::redrawScreen;
using totals::totalsSettings;

}  // namespace totals::menu
