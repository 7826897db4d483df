#include "logs/elapsed.h"

#include <gtest/gtest.h>

namespace logs {
namespace {

using platform::Stamp;

records::LogRecord recordOf(const Stamp& on, const Stamp& off) {
  records::LogRecord r;
  r.logOn = on;
  r.logOff = off;
  return r;
}

TEST(ElapsedTest, TrueSecondsAcrossCalendarDays) {
  struct Case {
    Stamp on, off;
    int64_t seconds;
  };
  constexpr Case cases[] = {
      {{1989, 12, 9, 8, 5, 3}, {1989, 12, 9, 10, 20, 33}, 8130},
      {{1989, 12, 31, 23, 0, 0}, {1990, 1, 1, 0, 10, 0}, 4200},  // over the year's end
      {{1990, 3, 5, 10, 0, 0}, {1990, 3, 7, 11, 0, 0}, 176400},  // two days later
      {{1990, 3, 5, 23, 30, 0}, {1990, 3, 6, 0, 30, 0}, 3600},
      {{1990, 1, 31, 22, 0, 0}, {1990, 2, 1, 2, 0, 0}, 14400},    // over a month's end
      {{1992, 2, 28, 12, 0, 0}, {1992, 3, 1, 12, 0, 0}, 172800},  // a leap year's 29th
      {{1990, 2, 28, 12, 0, 0}, {1990, 3, 1, 12, 0, 0}, 86400},
      {{2000, 2, 28, 0, 0, 0}, {2000, 3, 1, 0, 0, 0}, 172800},  // 2000 was a leap year
      {{2100, 2, 28, 0, 0, 0}, {2100, 3, 1, 0, 0, 0}, 86400},   // 2100 will not be
      {{1990, 3, 5, 10, 0, 0}, {1990, 3, 5, 10, 0, 1}, 1},
      {{1990, 3, 5, 10, 0, 0}, {1990, 3, 5, 10, 0, 0}, 0},
      {{1990, 3, 5, 10, 30, 0}, {1990, 3, 5, 10, 10, 0}, -1200},  // clock put back
      {{1990, 3, 6, 0, 30, 0}, {1990, 3, 5, 23, 30, 0}, -3600},   // a day back
      {{1990, 3, 5, 0, 0, 0}, {1990, 3, 5, 0, 0, 59}, 59},
      {{1990, 3, 5, 0, 0, 0}, {1990, 3, 6, 23, 59, 59}, 172799},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.on.year << "-" << c.on.month << "-" << c.on.day << " to "
                                    << c.off.year << "-" << c.off.month << "-" << c.off.day);
    EXPECT_EQ(elapsedSecondsAtLogOff(recordOf(c.on, c.off)), c.seconds);
  }
}

TEST(ElapsedTest, DaysFromCivilDifferencesAreCalendarDays) {
  struct Case {
    int fromYear, fromMonth, fromDay, toYear, toMonth, toDay;
    int64_t days;
  };
  constexpr Case cases[] = {
      {1990, 3, 5, 1990, 3, 6, 1},   {1989, 1, 1, 1990, 1, 1, 365},  {1992, 1, 1, 1993, 1, 1, 366},
      {2000, 1, 1, 2001, 1, 1, 366},  // every 400 years a leap year
      {2100, 1, 1, 2101, 1, 1, 365},  // other centuries not
      {1990, 2, 1, 1990, 3, 1, 28},  {1992, 2, 1, 1992, 3, 1, 29},   {1990, 4, 1, 1990, 5, 1, 30},
      {1990, 12, 31, 1991, 1, 1, 1}, {1970, 1, 1, 1990, 1, 1, 7305},  // five leap days on the way
      {1990, 3, 6, 1990, 3, 5, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fromYear << "-" << c.fromMonth << "-" << c.fromDay
                                    << " to " << c.toYear << "-" << c.toMonth << "-" << c.toDay);
    EXPECT_EQ(daysFromCivil(c.toYear, c.toMonth, c.toDay) -
                  daysFromCivil(c.fromYear, c.fromMonth, c.fromDay),
              c.days);
  }
}

// A stamp read from a damaged file may hold any byte and any 16-bit year:
// the count stays defined, a month or day past its range counting on.
TEST(ElapsedTest, DaysFromCivilOfStampsOutsideTheCalendar) {
  struct Case {
    int year, month, day;  // as stored
    int realYear, realMonth, realDay;
    int64_t daysAfter;  // the stored stamp's days after the real date
  };
  constexpr Case cases[] = {
      {2026, 13, 1, 2027, 1, 1, 0},       {2026, 0, 1, 2025, 12, 1, 0},
      {2026, 2, 30, 2026, 3, 2, 0},       {2026, 1, 0, 2025, 12, 31, 0},
      {2026, 255, 1, 2047, 3, 1, 0},      {1990, 14, 255, 1991, 2, 1, 254},
      {0, 1, 1, 400, 1, 1, -146097},       // 400 years earlier
      {65535, 1, 1, 65135, 1, 1, 146097},  // beyond chrono's year 32767
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    EXPECT_EQ(daysFromCivil(c.year, c.month, c.day),
              daysFromCivil(c.realYear, c.realMonth, c.realDay) + c.daysAfter);
  }
  EXPECT_EQ(daysFromCivil(1970, 1, 1), 0);
  EXPECT_EQ(daysFromCivil(32768, 1, 1) - daysFromCivil(32767, 1, 1), 365);
  EXPECT_EQ(daysFromCivil(32769, 1, 1) - daysFromCivil(32768, 1, 1), 366);  // a leap year
  EXPECT_EQ(daysFromCivil(65535, 12, 31) - daysFromCivil(65535, 1, 1), 364);
}

}  // namespace
}  // namespace logs
