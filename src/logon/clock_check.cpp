/*
 * Warns at log-on about a clock that looks unset, and lets the user correct it before work goes
 * on. One reading of the clock is tested for an early year and then for hour 0, and each finding
 * opens its own dialog. The clock line is drawn last, after any change made there. Nothing is
 * refused: a user who declines goes on with the clock as it is.
 */
#include <cstdint>

#include "logon/flow.h"
#include "logon/flow_internal.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/screen.h"
#include "screens/clock_line.h"
#include "screens/date_time_entry.h"
#include "screens/frames.h"
#include "screens/sounds.h"

namespace logon {

namespace {

constexpr int kEarliestPlausibleYear = 1989;

struct ClockWarning {
  const char* row3;
  const char* row5;
  const char* row7;
};

// An unknown kind leaves the switch for the general text below, so the dialog has three rows to
// show for any value.
ClockWarning warningFor(LogOnClockProblem kind) {
  switch (kind) {
    case LogOnClockProblem::earlyYearWarning:
      return {"You have tried to log-on with a system", "date earlier than 1989",
              "Do you want to Change the system date? "};
    case LogOnClockProblem::zeroHourWarning:
      return {"You have tried to log-on with a possible", "system time error.  The hour is OO",
              "Do you want to Change the system date/    time? "};
    case LogOnClockProblem::unknownProblem:
      break;
  }
  return {"There is an unknown date/time error", "It is advisable to change the system date",
          "Do you want to Change the system date? "};
}

// One cell wider than the dialog's window on each side, so that the frame's border is wiped as
// well. The current window stays on this area afterwards.
void clearClockDialog() {
  platform::window(17, 5, 59, 17);
  platform::clrScr();
}

}  // namespace

void showLogOnClockError(LogOnClockProblem kind) {
  screens::openFrame(18, 6, 58, 16, screens::FrameStyle::double_);
  screens::playAlarm();
  screens::highlightColors();
  platform::writeLn("A Date/Time error has occured");
  screens::normalColors();
  const ClockWarning warning = warningFor(kind);
  platform::gotoXY(1, 3);
  platform::write(warning.row3);
  platform::gotoXY(1, 5);
  platform::write(warning.row5);
  platform::gotoXY(1, 7);
  platform::write(warning.row7);
  // Only "Y" or "y" opens the date and time entry; any other key counts as no.
  const uint8_t key = platform::readAnswerKey();
  if (key == 'Y' || key == 'y') {
    screens::enterSystemDateTime();
    clearClockDialog();
  }
  clearClockDialog();
}

// A clock at 00:30 in 1980 brings up both dialogs, the year first. Loading the configuration calls
// this again after its drive prompt, so the warnings can come back in the same run.
void checkClockAndShow() {
  const platform::Stamp now = platform::readClock();
  const screens::Display& d = screens::display();
  platform::window(2, 1, d.screenColumns, d.screenRows);
  platform::gotoXY(1, 1);
  if (now.year < kEarliestPlausibleYear) {
    screens::highlightColors();
    platform::writeLn("DATE ERROR");
    screens::normalColors();
    showLogOnClockError(LogOnClockProblem::earlyYearWarning);
  }
  // The first reading decides: a clock set in the year warning does not
  // spare the hour warning.
  if (now.hour == 0) showLogOnClockError(LogOnClockProblem::zeroHourWarning);
  screens::showClockLine();
}

}  // namespace logon
