#include "screens/date_time_entry.h"

#include <gtest/gtest.h>

namespace screens {
namespace {

TEST(DateTimeEntryTest, TypedDates) {
  struct Case {
    const char* typed;
    int month, day, year;
  };
  // Year 0 is no year: the set-date service refuses it.
  constexpr Case cases[] = {
      {"12-19-89", 12, 19, 1989},
      {"1-2-90", 1, 2, 1990},
      {"1/5/89", 1, 5, 1989},      // normalised to 01-05-89
      {"12.19.89", 12, 19, 1989},  // eight characters, taken by position
      {" 1- 2-89", 1, 2, 1989},    // leading blanks of a piece are skipped
      {"12-19-1989", 12, 19, 1989},
      {"1-2-2026", 1, 2, 2026},  // eight characters holding a four-digit year
      {"1-19-1999", 1, 19, 1999},
      {"1-2-05", 1, 2, 2005},
      {"1-2-00", 1, 2, 2000},
      {"1-2-79", 1, 2, 2079},
      {"1-2-80", 1, 2, 1980},
      {"12-19-19", 12, 19, 2019},
      {"12-19-198", 12, 19, 0},  // a cut would make it another year
      {"12-19", 12, 19, 0},      // no year typed
      {"12-19-", 12, 19, 0},
      {"1--89", 1, 0, 0},  // the empty day field swallows its separator
      {"ab-cd-ef", 0, 0, 0},
      {"a/b/c", 0, 0, 0},
      {"13-45-91", 13, 45, 1991},  // the set-date service judges the values
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const platform::Stamp date = parseTypedDate(c.typed);
    EXPECT_EQ(date.month, c.month);
    EXPECT_EQ(date.day, c.day);
    EXPECT_EQ(date.year, c.year);
  }
}

TEST(DateTimeEntryTest, TypedTimes) {
  struct Case {
    const char* typed;
    int hour, minute, second;
  };
  constexpr Case cases[] = {
      {"9:5", 9, 5, 0},  // the missing second becomes 0
      {"9:5:30", 9, 5, 30},
      {"23:59:59", 23, 59, 59},
      {"09:05:07", 9, 5, 7},
      {"12.30.45", 12, 30, 45},  // any non-digit separates
      {"9", 9, 0, 0},
      {"9::30", 9, 0, 0},  // the empty minute field swallows its separator
      {"ab:cd", 0, 0, 0},
      {"24:60:60", 24, 60, 60},     // the set-time service refuses these
      {"12:30:45xyz", 12, 30, 45},  // a longer line keeps its first 8 characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const platform::Stamp time = parseTypedTime(c.typed);
    EXPECT_EQ(time.hour, c.hour);
    EXPECT_EQ(time.minute, c.minute);
    EXPECT_EQ(time.second, c.second);
  }
}

}  // namespace
}  // namespace screens
