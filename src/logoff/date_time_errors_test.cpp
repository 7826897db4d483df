/*
 * Checks the code that recordCheckCode returns for pairs of log-on and present time, with most
 * cases placed where comparing only the day or the hour would give a different answer.
 */
#include <gtest/gtest.h>

#include "logoff/logoff.h"

namespace logoff {
namespace {

using platform::Stamp;

// The log-on stamp is the one field of the record that the check reads, so the rest keeps its
// defaults.
int check(const Stamp& logOn, const Stamp& now) {
  records::LogRecord r;
  r.logOn = logOn;
  return recordCheckCode(r, now);
}

TEST(RecordCheck, WholeDatesDecide) {
  struct Case {
    const char* what;
    Stamp logOn, now;
    int code;
  };
  // The codes are written as plain numbers, so renumbering the enumeration makes these cases fail.
  constexpr Case kCases[] = {
      {"same day, later hour", {1989, 12, 5, 10, 0}, {1989, 12, 5, 11, 0}, 0},
      {"same hour, earlier minute", {1989, 12, 5, 10, 30}, {1989, 12, 5, 10, 10}, 0},
      {"same day, earlier hour", {1989, 12, 5, 10, 30}, {1989, 12, 5, 9, 50}, 2},
      {"next day", {1989, 12, 5, 23, 30}, {1989, 12, 6, 0, 30}, 4},
      {"over the year end", {1989, 12, 31, 23, 0}, {1990, 1, 1, 0, 10}, 4},
      {"later month, smaller day", {1990, 2, 20, 9, 0}, {1990, 3, 5, 9, 0}, 4},
      {"later month, same day, earlier hour", {1990, 2, 5, 10, 30}, {1990, 3, 5, 9, 50}, 4},
      {"later year, same day and month", {1989, 3, 5, 8, 0}, {1990, 3, 5, 9, 0}, 4},
      {"earlier day", {1990, 3, 6, 8, 0}, {1990, 3, 5, 9, 0}, 6},
      {"earlier month, larger day", {1990, 3, 1, 8, 0}, {1990, 2, 28, 9, 0}, 6},
      {"earlier year, same day and month", {1990, 3, 5, 8, 0}, {1989, 3, 5, 23, 0}, 6},
  };
  for (const Case& c : kCases) EXPECT_EQ(check(c.logOn, c.now), c.code) << c.what;
}

}  // namespace
}  // namespace logoff
