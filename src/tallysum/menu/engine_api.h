// What the menus take from the engine: the settings, the status panel and
// the redrawn screen.
#pragma once
#include "tallysum/program.h"
#include "tallysum/settings.h"

namespace tallysum::menu {

using tallysum::redrawScreen;
using tallysum::TotalsSettings;

}  // namespace tallysum::menu
