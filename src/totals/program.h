// TALLYSUM, the interactive program: its start-up, the status panel that
// shows the settings on the bottom rows at all times, and the way out.
#pragma once
#include <cstdint>
#include <string>

namespace totals {

// Start-up in its order: search slots, program directory, display,
// defaults, the status panel, the mouse.
void startTotals();
// The settings on rows 21 to 25; leaves the window at rows 1 to 22.
void showStatusPanel();
void showDateRange();
// Full-screen window, cleared, the status panel.
void redrawScreen();
// Back to the start directory, the screen cleared, exit code 0.
[[noreturn]] void quitTotalsProgram();
[[noreturn]] void runTallySum();

// "01 Jan 1980" for 19800101: day and year as the digits stand.
std::string dateDisplay(int32_t date);
// A name or use as the panel shows it: padded or cut to 8.
std::string panelSlot(const std::string& value);

}  // namespace totals
