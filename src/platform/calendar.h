// The calendar of the suite's stamps, through std::chrono: the one check of
// a real date and the one day count, for any 16-bit year a stored stamp may
// hold. Inline, as the totals scan tests every record with them.
#pragma once
#include <chrono>
#include <cstdint>
#include <string_view>

namespace platform {

namespace detail {
// chrono's years end at 32767; the calendar repeats every 400 years.
inline constexpr int kCycleYears = 400;
inline constexpr int64_t kCycleDays = 146097;
constexpr int64_t cyclesOf(int year) {
  return (year >= 0 ? year : year - (kCycleYears - 1)) / kCycleYears;
}
}  // namespace detail

// A date that exists: month 1 to 12, a day of that month.
constexpr bool realDate(int year, int month, int day) {
  if (month < 1 || month > 12 || day < 1 || day > 31) return false;
  const int yearInCycle = static_cast<int>(year - detail::cyclesOf(year) * detail::kCycleYears);
  return std::chrono::year_month_day(std::chrono::year(yearInCycle),
                                     std::chrono::month(static_cast<unsigned>(month)),
                                     std::chrono::day(static_cast<unsigned>(day)))
      .ok();
}

// A time of day that exists: hour < 24, minute and second < 60.
constexpr bool realTime(int hour, int minute, int second) {
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

// Days from 1 January 1970 to a date of the proleptic Gregorian calendar; a
// month or day past its range counts on (month 13 is the next January), so
// a damaged stamp gives a number, never undefined arithmetic.
constexpr int64_t daysFromCivil(int year, int month, int day) {
  using namespace std::chrono;
  const int64_t cycles = detail::cyclesOf(year);
  const int yearInCycle = static_cast<int>(year - cycles * detail::kCycleYears);
  const year_month first = std::chrono::year(yearInCycle) / January + months(month - 1);
  const sys_days date = sys_days(first / 1) + days(day - 1);
  return date.time_since_epoch().count() + cycles * detail::kCycleDays;
}

// "Jan".."Dec"; empty outside 1..12 (the report writers call it once a
// line).
inline std::string_view monthAbbreviation(int month) {
  static constexpr std::string_view kNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return month >= 1 && month <= 12 ? kNames[month - 1] : std::string_view();
}

}  // namespace platform
