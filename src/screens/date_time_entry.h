// The dialog that shows the system date and time and sets them as typed,
// drawn inside the caller's window.
#pragma once
#include <string>

#include "platform/stamp.h"

namespace screens {

// The date of a stamp as typed, its time of day 0: "1/5/89" -> 1, 5, 1989.
// Two-digit years 80..99 are 19xx and 00..79 20xx; a four-digit year is
// taken whole.
platform::Stamp parseTypedDate(const std::string& text);
// The time of day of a stamp as typed, its date 0: "9:5" -> 9, 5, 0.
platform::Stamp parseTypedTime(const std::string& text);
void enterSystemDateTime();

}  // namespace screens
