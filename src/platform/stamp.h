// The suite's one date and time of day: the clock's reading, a record's
// log-on and log-off, a stamp typed or given on a command line. The fields
// hold what they were given, also when that is no real date or time (a
// damaged record): realStamp says.
#pragma once
#include <cstdint>

#include "platform/calendar.h"

namespace platform {

struct Stamp {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  auto operator<=>(const Stamp&) const = default;
};

constexpr bool realStamp(const Stamp& s) {
  return realDate(s.year, s.month, s.day) && realTime(s.hour, s.minute, s.second);
}

// 0 = Sunday.
constexpr int dayOfWeek(const Stamp& s) {
  const int64_t weekday = (daysFromCivil(s.year, s.month, s.day) + 4) % 7;  // 1970-01-01: Thursday
  return static_cast<int>(weekday < 0 ? weekday + 7 : weekday);
}

}  // namespace platform
