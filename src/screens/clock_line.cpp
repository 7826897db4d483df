/*
 * Builds the two text rows of the clock window and draws them in the frame of the running
 * program's form. The text functions depend only on their arguments, so they can be checked
 * without a screen; showClockLine alone reads the clock and writes. It needs the display to be
 * started first, as program and form come from there.
 */
#include "screens/clock_line.h"

#include <array>

#include "platform/dos.h"
#include "platform/screen.h"

namespace screens {

std::string monthName(int month) {
  return std::string(monthAbbreviation(month));
}

std::string dayName(int dayOfWeek) {
  static constexpr std::array<const char*, 7> kNames{"Sun", "Mon", "Tue", "Wed",
                                                     "Thu", "Fri", "Sat"};
  // Without this check a damaged day number would index outside the table.
  if (dayOfWeek < 0 || dayOfWeek > 6) return {};
  return kNames[dayOfWeek];
}

std::string twoDigits(int value) {
  std::string digits = std::to_string(value);
  return value >= 0 && value < 10 ? "0" + digits : digits;
}

std::string clockTimeText(int hour, int minute, int second) {
  // The hour stays in 24-hour form; only the suffix tells the half of the day.
  return "Time is:  " + twoDigits(hour) + ":" + twoDigits(minute) + ":" + twoDigits(second) +
         (hour > 11 ? "      PM" : "      AM");
}

std::string clockDateText(Program program, int dayOfWeek, int month, int day, int year) {
  const char* separator = formOf(program).clockDateSeparator;
  return "Today is: " + dayName(dayOfWeek) + separator + monthName(month) + " " +
         std::to_string(day) + ", " + std::to_string(year);
}

void showClockLine() {
  // One reading serves both rows, so time and date cannot fall on different sides of midnight.
  const platform::Stamp now = platform::readClock();
  const Program program = display().program;
  const Rect& r = form().clockFrame;
  openFrame(r.x1, r.y1, r.x2, r.y2, form().clockStyle);
  platform::write(clockTimeText(now.hour, now.minute, now.second));
  // Position within the window that openFrame left active, not on the full screen.
  platform::gotoXY(1, 2);
  platform::write(clockDateText(program, platform::dayOfWeek(now), now.month, now.day, now.year));
}

}  // namespace screens
