// The dialog that shows the system date and time and sets them as typed,
// drawn inside the caller's window.
#pragma once
#include <string>

namespace screens {

struct TypedDate {
  int month, day, year;
};
struct TypedTime {
  int hour, minute, second;
};
// "1/5/89" -> 1, 5, 1989. Two-digit years 80..99 are 19xx and 00..79 20xx;
// a four-digit year is taken whole.
TypedDate parseTypedDate(const std::string& text);
// "9:5" -> 9, 5, 0.
TypedTime parseTypedTime(const std::string& text);
void enterSystemDateTime();

}  // namespace screens
