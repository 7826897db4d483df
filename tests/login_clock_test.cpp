// LOG-IN's check of the system clock: the warnings, their order, and a clock
// set in the dialog as the next stamp sees it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace {

using harness::Options;
using harness::RunResult;
using harness::ScreenShot;

const std::string kStep = harness::kIdle;

// The dialog's interior: columns 18 to 58, rows 6 to 16.
std::string dialogRow(const ScreenShot& s, int row) { return s.text(18, 5 + row, 41); }
std::string padded(const std::string& text) { return text + std::string(41 - text.size(), ' '); }

RunResult runAt(const harness::Suite& s, const std::string& clock, const std::string& keys) {
  Options o;
  o.clock = clock;
  return s.run("log-in", kStep + keys, o);
}

class LogInClock : public ::testing::Test {
 protected:
  harness::Suite suite;
  void SetUp() override { suite.config({"--name", "Tom", "--use", "Games"}); }
};

TEST_F(LogInClock, EarlyYearAndZeroHourWarnedInOrderAtStartAndAtThePickScreen) {
  const RunResult r = runAt(suite, "1988-03-05 00:30:00",
                            "{snap year1}N{snap hour1}N{snap year2}N{snap hour2}N"
                            "{snap pick}{Esc}" + kStep);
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
      {"1990-03-05 00:59:59", true},
      {"1990-03-05 00:00:00", true},
      {"1990-03-05 01:00:00", false},
      {"1989-01-01 10:00:00", false},
      {"1988-12-31 23:59:59", true},
  };
  for (const Case& c : cases) {
    const RunResult r = runAt(suite, c.clock, "{snap first}N");
    const ScreenShot* first = r.find("first");
    ASSERT_NE(first, nullptr) << c.clock;
    EXPECT_EQ(first->contains("A Date/Time error has occured"), c.warned)
        << c.clock << "\n" << first->dump();
    EXPECT_EQ(first->contains("<- Names"), !c.warned) << c.clock;
  }
}

TEST_F(LogInClock, ClockSetInTheYearWarningIsStampedButTheHourWarningStillFollows) {
  // Year warning: set 5 March 1990 at 12:00; the hour warning follows all
  // the same, since the first reading had hour 0. The pick screen's check
  // finds the clock good.
  const RunResult r = runAt(suite, "1988-03-05 00:30:00",
                            "Y3-6-90\n12:00\n{snap hour}N{snap pick}{F10}" + kStep);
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
  EXPECT_EQ(log[0].logOnDay, 6);
  EXPECT_EQ(log[0].logOnMonth, 3);
  EXPECT_EQ(log[0].logOnYear, 1990);
  EXPECT_EQ(log[0].logOnHour, 12);
  EXPECT_EQ(log[0].logOnMinute, 0);
}

}  // namespace
