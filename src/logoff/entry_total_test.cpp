/*
 * Checks the text side of the entry total: the six lines built from a record and its total, and
 * the rule that decides whether they are printed. A small builder supplies stamped records, and
 * the tests compare whole strings, so spacing and column positions are covered too. Nothing here
 * opens a screen, a printer or a file.
 */
#include <gtest/gtest.h>

#include "logoff/logoff.h"

namespace logoff {
namespace {

// Month and year are fixed at December 1989 for both stamps; a test that needs others changes them
// on the returned record. Name and use carry trailing blanks up to eight characters.
records::LogRecord stamped(int onDay, int onHour, int onMinute, int onSecond, int offDay,
                           int offHour, int offMinute, int offSecond) {
  records::LogRecord r;
  r.name.assign("SMITH   ");
  r.use.assign("BUDGET  ");
  r.comment.assign("MONTH END");
  r.logOn.day = onDay;
  r.logOn.month = 12;
  r.logOn.year = 1989;
  r.logOn.hour = onHour;
  r.logOn.minute = onMinute;
  r.logOn.second = onSecond;
  r.logOff.day = offDay;
  r.logOff.month = 12;
  r.logOff.year = 1989;
  r.logOff.hour = offHour;
  r.logOff.minute = offMinute;
  r.logOff.second = offSecond;
  return r;
}

// 10:20:33 less 08:05:03 is 2 h 15 min 30 s: 7200 + 900 + 30 = 8130.
TEST(EntryTotalLines, SmithBudgetExample) {
  const EntryTotalLines lines = entryTotalLines(stamped(9, 8, 5, 3, 9, 10, 20, 33), 8130);
  EXPECT_EQ(lines[0], " TOTAL TIME FOR: SMITH      Use: BUDGET  ");
  // 17 for the heading, 8 for the name, 8 for "   Use: " and 8 for the use; it fits the window's
  // 43 columns uncut.
  EXPECT_EQ(lines[0].size(), 41u);
  EXPECT_EQ(lines[1], " MONTH END");
  EXPECT_EQ(lines[2], "*** Total Secs: 8130");
  EXPECT_EQ(lines[3], " Hours: 2     Minutes: 15    Seconds: 30");
  EXPECT_EQ(lines[4], " ON:  Dec 9,1989  08:05:03");
  EXPECT_EQ(lines[5], "OFF:  Dec 9,1989  10:20:33");
}

TEST(EntryTotalLines, TotalsSplitIntoHoursMinutesSeconds) {
  struct Case {
    int64_t total;
    const char* secs;
    const char* split;
  };
  // Hours never carry into days: 172799 is one second short of 48 hours and gives 47, 59 and 59.
  constexpr Case kCases[] = {
      {59, "*** Total Secs: 59", " Hours: 0     Minutes: 0    Seconds: 59"},
      {60, "*** Total Secs: 60", " Hours: 0     Minutes: 1    Seconds: 0"},
      {3600, "*** Total Secs: 3600", " Hours: 1     Minutes: 0    Seconds: 0"},
      {172799, "*** Total Secs: 172799", " Hours: 47     Minutes: 59    Seconds: 59"},
      {1000000, "*** Total Secs: 1000000", " Hours: 277     Minutes: 46    Seconds: 40"},
      // An entry left open for over a year: every digit kept for paper.
      {36000010, "*** Total Secs: 36000010", " Hours: 10000     Minutes: 0    Seconds: 10"},
  };
  for (const Case& c : kCases) {
    // The stamps are one hour apart whatever the case says, which shows that the total comes from
    // the argument alone.
    const EntryTotalLines lines = entryTotalLines(stamped(9, 8, 0, 0, 9, 9, 0, 0), c.total);
    EXPECT_EQ(lines[2], c.secs) << c.total;
    EXPECT_EQ(lines[3], c.split) << c.total;
  }
}

TEST(EntryTotalLines, StampsHaveTwoDigitTimesAndPlainDays) {
  records::LogRecord r = stamped(9, 0, 0, 0, 31, 9, 5, 7);
  r.logOn.month = 1;
  r.logOn.year = 1990;
  const EntryTotalLines lines = entryTotalLines(r, 1);
  EXPECT_EQ(lines[4], " ON:  Jan 9,1990  00:00:00");
  EXPECT_EQ(lines[5], "OFF:  Dec 31,1989  09:05:07");
}

TEST(EntryTotalLines, TextFieldsAsStoredWithoutTrimming) {
  records::LogRecord r = stamped(9, 8, 0, 0, 9, 9, 0, 0);
  r.name.assign("JONES");
  r.use.assign("GAMES");
  r.comment.assign(std::string(40, 'C'));
  const EntryTotalLines lines = entryTotalLines(r, 1);
  EXPECT_EQ(lines[0], " TOTAL TIME FOR: JONES   Use: GAMES");
  EXPECT_EQ(lines[1], " " + std::string(40, 'C'));
}

// Case and length count, and later arguments do not: "/P" prints but "/p" does not, and "P" after
// "x" is not seen.
TEST(PrintRequested, OnlyTheExactFirstArgument) {
  struct Case {
    std::vector<std::string> args;
    bool prints;
  };
  const Case kCases[] = {
      {{"p"}, true},      {{"P"}, true},   {{"/P"}, true},   {{"/P", "x"}, true},
      {{}, false},        {{" "}, false},  {{"/p"}, false},  {{"-P"}, false},
      {{"print"}, false}, {{"PP"}, false}, {{"/P "}, false}, {{"x", "P"}, false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(printRequested(c.args), c.prints) << (c.args.empty() ? "(none)" : c.args[0]);
  }
}

}  // namespace
}  // namespace logoff
