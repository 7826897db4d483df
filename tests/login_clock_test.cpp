// LOG-IN's check of the system clock: the warnings, their order, and a clock
// set in the dialog as the next stamp sees it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace {

using harness::dialogRow;
using harness::padded;
using harness::RunResult;
using harness::ScreenShot;

const std::string kStep = harness::kIdle;

class LogInClock : public ::testing::Test {
 protected:
  harness::Suite suite;
  void SetUp() override { suite.config({"--name", "Tom", "--use", "Games"}); }
};

TEST_F(LogInClock, EarlyYearAndZeroHourWarnedInOrderAtStartAndAtThePickScreen) {
  const RunResult r =
      suite.logIn("{snap year1}N{snap hour1}N{snap year2}N{snap hour2}N{snap pick}{Esc}" + kStep,
                  {.clock = "1988-03-05 00:30:00"});
  EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  for (const char* label : {"year1", "year2"}) {
    const ScreenShot* y = r.find(label);
    ASSERT_NE(y, nullptr) << label;
    EXPECT_EQ(y->text(2, 1, 10), "DATE ERROR") << y->dump();
    EXPECT_EQ(y->attr(2, 1), 0x1B);
    EXPECT_EQ(dialogRow(*y, 1), padded("A Date/Time error has occured"));
    EXPECT_EQ(y->attr(18, 6), 0x1B);
    EXPECT_EQ(dialogRow(*y, 3), padded("You have tried to log-on with a system"));
    EXPECT_EQ(dialogRow(*y, 5), padded("date earlier than 1989"));
    EXPECT_EQ(dialogRow(*y, 7), padded("Do you want to Change the system date? "));
    EXPECT_EQ(y->ch(17, 5), 0xC9);
  }
  for (const char* label : {"hour1", "hour2"}) {
    const ScreenShot* h = r.find(label);
    ASSERT_NE(h, nullptr) << label;
    EXPECT_EQ(dialogRow(*h, 3), padded("You have tried to log-on with a possible")) << h->dump();
    EXPECT_EQ(dialogRow(*h, 5), padded("system time error.  The hour is OO"));
    // 48 characters: the row-7 text runs on into row 8.
    EXPECT_EQ(dialogRow(*h, 7), "Do you want to Change the system date/   ");
    EXPECT_EQ(dialogRow(*h, 8), padded(" time? "));
  }
  // Each dialog opens with the alarm.
  EXPECT_EQ(r.find("year1")->bells, 1);
  EXPECT_EQ(r.find("hour1")->bells, 2);
  EXPECT_EQ(r.find("hour2")->bells, 4);
  const ScreenShot* p = r.find("pick");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->text(2, 2, 26), "Time is:  00:30:00      AM");
  EXPECT_EQ(p->text(2, 3, 27), "Today is: Sat - Mar 5, 1988");
  EXPECT_FALSE(p->contains("Date/Time error")) << p->dump();
  EXPECT_TRUE(p->contains("<- Names"));
}

TEST_F(LogInClock, OnlyTheFirstHourOfTheDayAndYearsBefore1989AreWarned) {
  struct Case {
    const char* clock;
    bool warned;
  };
  const Case cases[] = {
      {"1990-03-05 00:59:59", true},  {"1990-03-05 00:00:00", true}, {"1990-03-05 01:00:00", false},
      {"1989-01-01 10:00:00", false}, {"1988-12-31 23:59:59", true},
  };
  for (const Case& c : cases) {
    const RunResult r = suite.logIn("{snap first}N", {.clock = c.clock});
    const ScreenShot* first = r.find("first");
    ASSERT_NE(first, nullptr) << c.clock;
    EXPECT_EQ(first->contains("A Date/Time error has occured"), c.warned) << c.clock << "\n"
                                                                          << first->dump();
    EXPECT_EQ(first->contains("<- Names"), !c.warned) << c.clock;
  }
}

TEST_F(LogInClock, ClockSetInTheYearWarningIsStampedButTheHourWarningStillFollows) {
  // Year warning: set 5 March 1990 at 12:00; the hour warning follows all
  // the same, since the first reading had hour 0. The pick screen's check
  // finds the clock good.
  const RunResult r = suite.logIn("Y3-6-90\n12:00\n{snap hour}N{snap pick}{F10}" + kStep,
                                  {.clock = "1988-03-05 00:30:00"});
  EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  const ScreenShot* hour = r.find("hour");
  ASSERT_NE(hour, nullptr);
  EXPECT_EQ(dialogRow(*hour, 5), padded("system time error.  The hour is OO")) << hour->dump();
  const ScreenShot* p = r.find("pick");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->text(2, 2, 26), "Time is:  12:00:00      PM") << p->dump();
  EXPECT_EQ(p->text(2, 3, 27), "Today is: Tue - Mar 6, 1990");
  const auto log = harness::readLog(suite.read("logs.tmp"));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].logOn.day, 6);
  EXPECT_EQ(log[0].logOn.month, 3);
  EXPECT_EQ(log[0].logOn.year, 1990);
  EXPECT_EQ(log[0].logOn.hour, 12);
  EXPECT_EQ(log[0].logOn.minute, 0);
}

TEST_F(LogInClock, DatesTypedAtTheYearWarningAreTakenWholeOrRefused) {
  struct Case {
    const char* typed;
    int day, month, year;  // the stamp after F10
  };
  // The clock stands at 5 March 1988, 10:00.
  const Case cases[] = {
      {"4-31-90", 5, 3, 1988},                                 // 31 April does not exist
      {"2-29-90", 5, 3, 1988},                                 // nor does 29 February 1990
      {"0-5-90", 5, 3, 1988},                                  // month 0
      {"2-29-92", 29, 2, 1992}, {"12-19-1989", 19, 12, 1989},  // four digits: the year as typed
      {"1-2-2026", 2, 1, 2026}, {"1-2-05", 2, 1, 2005},        // 00 to 79 are this century's
      {"1-2-85", 2, 1, 1985},                                  // 80 to 99 the last one's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    harness::Suite s;
    s.config({"--name", "Tom", "--use", "Games"});
    // A year still before 1989 is warned about again at the pick sequence.
    const bool stillEarly = c.year < 1989;
    const std::string keys = std::string("Y") + c.typed + "\n\n" +
                             (stillEarly ? "{snap again}N" : "") + "{snap pick}{F10}" + kStep;
    const RunResult r = s.logIn(keys, {.clock = "1988-03-05 10:00:00"});
    EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();
    if (stillEarly) {
      ASSERT_NE(r.find("again"), nullptr);
      EXPECT_EQ(dialogRow(*r.find("again"), 5), padded("date earlier than 1989"))
          << r.find("again")->dump();
    }
    ASSERT_NE(r.find("pick"), nullptr);
    EXPECT_TRUE(r.find("pick")->contains("<- Names")) << r.find("pick")->dump();
    const auto log = harness::readLog(s.read("logs.tmp"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].logOn.day, c.day);
    EXPECT_EQ(log[0].logOn.month, c.month);
    EXPECT_EQ(log[0].logOn.year, c.year);
    EXPECT_EQ(log[0].logOn.hour, 10);
    EXPECT_EQ(log[0].logOn.minute, 0);
  }
}

TEST_F(LogInClock, AClockSetInTheDialogIsTheOneTheNextProgramReads) {
  const std::string clock = "1988-03-05 10:00:00";
  RunResult r = suite.logIn("Y3-6-90\n9:30\n{snap pick}{F10}" + kStep, {.clock = clock});
  ASSERT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  EXPECT_TRUE(suite.exists("logs.clk"));
  const records::LogRecord open = harness::makeRecord("Tom", "Games", "", 6, 3, 1990, 9, 30, 0);
  ASSERT_EQ(suite.read("logs.tmp"), harness::bytesOf(open));

  // LOG-OFF at the same host clock: no early-year question at its start,
  // and the log-off stamp carries the corrected date. The two stamps are
  // equal, so the zero time is shown and a key answers it.
  r = suite.run("log-off", "{snap zero}x", {.clock = clock});
  ASSERT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  ASSERT_NE(r.find("zero"), nullptr);
  EXPECT_TRUE(r.find("zero")->contains("You have recorded negative time on the"))
      << r.find("zero")->dump();
  EXPECT_EQ(r.last().text(3, 3, 26), "Today is: Tue, Mar 6, 1990") << r.last().dump();
  EXPECT_EQ(suite.read("logs.prm"),
            harness::bytesOf(harness::stampedOff(open, 6, 3, 1990, 9, 30, 0)));
}

}  // namespace
