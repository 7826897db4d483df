// TALLYSUM, the interactive program: its start-up, the status panel that
// shows the settings on the bottom rows at all times, and the way out.
#pragma once
#include <cstdint>
#include <string>

#include "platform/program.h"
#include "tallysum/settings.h"

namespace tallysum {

// Start-up in its order: resetSearchSlots (and the mouse), the program
// directory, initTotalsSettings (display, defaults, the status panel).
// The run's settings are built by menu::runTallySum and handed to every
// step.
void startTotals(TotalsSettings& settings);
void resetSearchSlots(TotalsSettings& settings);
void initTotalsSettings(TotalsSettings& settings);
// The settings on rows 21 to 25; leaves the window at rows 1 to 22.
void showStatusPanel(const TotalsSettings& settings);
void showDateRange(const TotalsSettings& settings);
// Full-screen window, cleared, the status panel.
void redrawScreen(const TotalsSettings& settings);
// Back to the start directory, the screen cleared: the ending, exit code 0.
platform::Ending quitTotalsProgram();

// "01 Jan 1980" for 19800101: day and year as the digits stand.
std::string dateDisplay(int32_t date);
// A name or use as the panel shows it: padded or cut to 8.
std::string panelSlot(const std::string& value);

}  // namespace tallysum
