/*
 * Draws the settings on the bottom rows of the screen and takes the program through its start and
 * its end. A panel row is made of plain labels and highlighted values: a label places the cursor,
 * and a value goes on from there. All drawing shares the platform's window and colours, so the
 * panel opens the full window first and narrows it when done. At the start the settings get their
 * defaults before the panel shows them.
 */
#include "tallysum/program.h"

#include <string_view>

#include "platform/dos.h"
#include "platform/program.h"
#include "platform/screen.h"
#include "platform/text_parts.h"
#include "screens/clock_line.h"
#include "screens/directories.h"
#include "screens/frames.h"
#include "screens/mouse.h"
#include "tallysum/settings.h"

namespace tallysum {

namespace {

void label(int x, int y, std::string_view text) {
  platform::gotoXY(x, y);
  screens::normalColors();
  platform::write(text);
}

void value(std::string_view text) {
  screens::highlightColors();
  platform::write(text);
  // Back to normal, because slotsRow writes its next ordinal without setting colours.
  screens::normalColors();
}

void slotsRow(int y, std::string_view heading,
              const std::array<std::string, logs::kSearchSlots>& slots) {
  label(1, y, heading);
  static constexpr std::string_view kOrdinals[] = {"1st - ", " 2nd - ", " 3rd - "};
  for (int i = 0; i < logs::kSearchSlots; ++i) {
    platform::write(kOrdinals[i]);
    value(panelSlot(slots[static_cast<size_t>(i)]));
  }
}

}  // namespace

std::string panelSlot(const std::string& value) {
  std::string shown = value;
  // Together with the cut below this gives a fixed width, so the slots after it keep their columns
  // and a short name overwrites a longer one.
  if (shown.size() < 8) shown.resize(8, ' ');
  return shown.substr(0, 8);
}

std::string dateDisplay(int32_t date) {
  const std::string digits = std::to_string(date);
  if (digits.size() < 8) return digits;
  // The last four digits are month and day and the rest is the year: 20260315 splits into 2026, 03
  // and 15.
  const std::string year = digits.substr(0, digits.size() - 4);
  const int month =
      static_cast<int>(platform::parseDecimal(digits.substr(digits.size() - 4, 2)).value_or(0));
  return digits.substr(digits.size() - 2) + " " + screens::monthName(month) + " " + year;
}

void showDateRange(const TotalsSettings& s) {
  label(1, 25, "START: ");
  value(dateDisplay(s.startDate));
  label(22, 25, "STOP: ");
  value(dateDisplay(s.stopDate));
}

void showStatusPanel(const TotalsSettings& s) {
  // An earlier call left the window at rows 1 to 22, which would keep rows 23 to 25 out of reach.
  platform::window(1, 1, 80, 25);
  slotsRow(21, "Search Name: ", s.searchNames);
  slotsRow(22, "Search  Use: ", s.searchUses);
  label(1, 23, "Comment: ");
  value(s.searchComment);
  label(60, 23, "Output Type: ");
  value(reports::outputTypeName(s.outputType));
  showDateRange(s);
  // Blanks columns 43 to 75, so that a shorter option label leaves no end of a longer one.
  label(43, 25, std::string(33, ' '));
  label(43, 25, "OPTION: ");
  value(logs::optionLabel(s.searchOption));
  // Later text through the window (pauses, messages) stays above row 23.
  platform::window(1, 1, 80, 22);
}

void redrawScreen(const TotalsSettings& settings) {
  screens::clearFullScreen();
  showStatusPanel(settings);
}

void resetSearchSlots(TotalsSettings& s) {
  // Slot 0 keeps what it holds.
  s.searchNames[1] = s.searchNames[2] = std::string(logs::kFreeSlot);
  s.searchUses[1] = s.searchUses[2] = std::string(logs::kFreeSlot);
  s.outputType = reports::OutputType::shortReport;
  // Whether there is a mouse; its position is read once here too.
  screens::initMouse();
}

void initTotalsSettings(TotalsSettings& settings) {
  screens::startDisplay(screens::Program::tallySum);
  platform::window(1, 1, 80, 25);
  platform::clrScr();
  // The option labels are a table; the stop date is the end of the
  // current year.
  settings = defaultSettings(platform::readClock().year);
  showStatusPanel(settings);
  screens::normalColors();
}

void startTotals(TotalsSettings& settings) {
  resetSearchSlots(settings);
  // Ctrl-Break needs no switching off: Ctrl-C is an ordinary key here.
  screens::enterProgramDirectory();
  initTotalsSettings(settings);
}

platform::Ending quitTotalsProgram() {
  return {0, platform::ScreenLeft::cleared, screens::directories().startDirectory};
}

}  // namespace tallysum
