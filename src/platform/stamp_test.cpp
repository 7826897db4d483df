/*
 * Checks Stamp's weekday arithmetic on fixed dates, and its validity test and ordering at their
 * edges.
 */
#include "platform/stamp.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Stamp, DayOfWeekOverTheCalendar) {
  struct Case {
    Stamp date;
    int weekday;  // 0 = Sunday
  };
  // 1969-12-31 is day -1, and -1 + 4 gives 3 directly; years 1 and -1 leave a negative remainder,
  // so they need the added 7.
  constexpr Case kCases[] = {
      {{1970, 1, 1}, 4},   {{1969, 12, 31}, 3}, {{1992, 2, 29}, 6}, {{2000, 2, 29}, 2},
      {{2099, 12, 31}, 4}, {{1980, 1, 1}, 2},   {{1, 1, 1}, 1},     {{-1, 12, 31}, 5},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(dayOfWeek(c.date), c.weekday)
        << c.date.year << "-" << c.date.month << "-" << c.date.day;
  }
}

TEST(Stamp, RealAndOrderedFieldByField) {
  EXPECT_TRUE(realStamp({2026, 12, 20, 23, 59, 59}));
  EXPECT_FALSE(realStamp({2026, 2, 29, 9, 0, 0}));
  EXPECT_FALSE(realStamp({2026, 12, 20, 24, 0, 0}));
  EXPECT_FALSE(realStamp({}));  // an open entry's log-off
  // Fields compare in declaration order, so month 2 outweighs day 31; reordering Stamp's members
  // would break this.
  EXPECT_LT((Stamp{2026, 1, 31, 23, 59, 59}), (Stamp{2026, 2, 1, 0, 0, 0}));
  EXPECT_LT((Stamp{2026, 2, 1, 9, 0, 0}), (Stamp{2026, 2, 1, 9, 0, 1}));
}

}  // namespace
}  // namespace platform
