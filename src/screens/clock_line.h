// Calendar names and the clock window that LOG-IN and LOG-OFF show at start.
#pragma once
#include <string>
#include <string_view>

#include "platform/calendar.h"
#include "screens/frames.h"

namespace screens {

using platform::monthAbbreviation;

std::string monthName(int month);    // "Jan".."Dec"; empty outside 1..12
std::string dayName(int dayOfWeek);  // "Sun".."Sat"; empty outside 0..6
// "09" for 9: a value below 10 gets a "0" in front.
std::string twoDigits(int value);
// The clock window's two rows, as showClockLine writes them for a program.
std::string clockTimeText(int hour, int minute, int second);
std::string clockDateText(Program program, int dayOfWeek, int month, int day, int year);
void showClockLine();

}  // namespace screens
