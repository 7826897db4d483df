/*
 * Tests the DOS clock: how dates and times are set, refused, kept in a file and read back, and
 * which dates count as real. The fixture gives its tests an empty suite directory and a fixed
 * clock of 1992-02-28 23:59:50, ten seconds before a leap day, so small shifts show in several
 * fields at once. A setting is stored as a difference from the underlying clock, both in memory
 * and in logs.clk. Tests that need the file to be the source therefore drop the memory first. The
 * calendar check at the end uses neither fixture nor clock.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/test_support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The suite's directory (where logs.clk is kept) is base, a fresh directory.
class ClockTest : public test_support::TempDirectoryTest {
 protected:
  // The directory must exist before the clock is pointed at it, and the reset keeps a correction
  // made by an earlier test in this process from leaking in. ASSERT_NO_FATAL_FAILURE is needed
  // because a fatal failure inside a helper returns only from that helper.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(makeBase("dos-clock"));
    detail::resetDosStateForTests();
    detail::setSuiteDirectoryForTests(base);
    set("TALLIX_CLOCK", "1992-02-28 23:59:50");
  }
  // One reading as text, so a single comparison covers the date, the time, the hundredths and the
  // weekday. Friday reads 5 and Saturday 6.
  static std::string stamp() {
    int hundredths;
    const Stamp d = detail::readClock(hundredths);
    char text[40];
    snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%02d %d", d.year, d.month, d.day,
             d.hour, d.minute, d.second, hundredths, dayOfWeek(d));
    return text;
  }
};

TEST_F(ClockTest, FixedClockStandsStill) {
  EXPECT_EQ(stamp(), "1992-02-28 23:59:50.00 5");  // a Friday
  // Long enough to change the hundredths if the clock ran on from its fixed value.
  usleep(20 * 1000);
  EXPECT_EQ(stamp(), "1992-02-28 23:59:50.00 5");
  struct Case {
    const char* setting;
    const char* shown;
  };
  const Case cases[] = {
      {"1980-01-01 00:00:00", "1980-01-01 00:00:00.00 2"},
      {"2000-02-29 12:30:05", "2000-02-29 12:30:05.00 2"},
      {"2099-12-31 23:59:59", "2099-12-31 23:59:59.00 4"},
  };
  for (const Case& k : cases) {
    setenv("TALLIX_CLOCK", k.setting, 1);
    EXPECT_EQ(stamp(), k.shown) << k.setting;
  }
}

TEST_F(ClockTest, SetDateKeepsTheTimeAndIsSeenByTheNextProgram) {
  ASSERT_TRUE(setDate(1992, 2, 29));
  EXPECT_EQ(stamp(), "1992-02-29 23:59:50.00 6");
  EXPECT_TRUE(fs::exists(base + "/logs.clk"));

  // Another program of the suite: a process of its own, with no memory of
  // this one's setting, reads the same corrected clock.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    detail::resetDosStateForTests();
    detail::setSuiteDirectoryForTests(base);
    const Stamp d = readClock();
    // _exit ends the child without the exit handlers and buffered output it inherited from the
    // test program. The verdict travels in the exit code.
    _exit(d.year == 1992 && d.month == 2 && d.day == 29 && d.second == 50 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 0);

  // The correction is a difference: it moves another fixed value alike.
  setenv("TALLIX_CLOCK", "1999-12-31 08:00:00", 1);
  // The kept difference is one day, 86400 seconds, so 1999-12-31 becomes 2000-01-01 with its time
  // unchanged.
  EXPECT_EQ(stamp(), "2000-01-01 08:00:00.00 6");
}

TEST_F(ClockTest, SetTimeKeepsTheDate) {
  ASSERT_TRUE(setTime(1, 2, 3, 0));
  // From 23:59:50 back to 01:02:03 is a correction of -82667 seconds, which stays within the same
  // day.
  EXPECT_EQ(stamp(), "1992-02-28 01:02:03.00 5");
  ASSERT_TRUE(setDate(2024, 12, 31));
  // Works from the corrected date: the day stays 2024-12-31 and does not fall back to the fixed
  // 1992 one.
  ASSERT_TRUE(setTime(23, 59, 59, 0));
  EXPECT_EQ(stamp(), "2024-12-31 23:59:59.00 2");
  ASSERT_TRUE(setTime(0, 0, 0, 0));
  EXPECT_EQ(stamp(), "2024-12-31 00:00:00.00 2");
}

TEST_F(ClockTest, RefusesWhatDosRefuses) {
  struct DateCase {
    int year, month, day;
    bool taken;
  };
  const DateCase dates[] = {
      {1992, 4, 31, false},  {1992, 0, 10, false}, {1992, 13, 1, false}, {1992, 1, 0, false},
      {1979, 12, 31, false}, {2100, 1, 1, false},  {1990, 2, 29, false}, {1900, 2, 29, false},
      {1992, 2, 29, true},   {2000, 2, 29, true},  {1980, 1, 1, true},   {2099, 12, 31, true},
  };
  for (const DateCase& k : dates) {
    // Accepted cases move the clock, so each case starts again from the 28th, the day expected
    // below after a refusal.
    ASSERT_TRUE(setDate(1992, 2, 28));
    std::string before = stamp();
    EXPECT_EQ(setDate(k.year, k.month, k.day), k.taken) << k.year << "-" << k.month << "-" << k.day;
    EXPECT_EQ(readClock().day, k.taken ? k.day : 28);
    if (!k.taken) {
      EXPECT_EQ(stamp(), before) << k.year << "-" << k.month << "-" << k.day;
    }
  }
  struct TimeCase {
    int hour, minute, second, hundredths;
    bool taken;
  };
  // The refused rows lie one step outside a limit, with the other fields valid, so each shows its
  // own check.
  const TimeCase times[] = {
      {24, 0, 0, 0, false},   {23, 60, 0, 0, false},  {23, 59, 60, 0, false}, {-1, 0, 0, 0, false},
      {12, 0, 0, 100, false}, {23, 59, 59, 99, true}, {0, 0, 0, 0, true},
  };
  for (const TimeCase& k : times) {
    std::string before = stamp();
    EXPECT_EQ(setTime(k.hour, k.minute, k.second, k.hundredths), k.taken)
        << k.hour << ":" << k.minute;
    if (!k.taken) {
      EXPECT_EQ(stamp(), before) << k.hour << ":" << k.minute;
    }
  }
}

TEST_F(ClockTest, HostClockIsCorrectedToo) {
  unsetenv("TALLIX_CLOCK");
  ASSERT_TRUE(setDate(2030, 6, 15));
  const Stamp d = readClock();
  EXPECT_EQ(d.year, 2030);
  EXPECT_EQ(d.month, 6);
  EXPECT_TRUE(d.day == 15 || d.day == 16) << d.day;  // midnight may pass in between
  ASSERT_TRUE(setTime(10, 20, 30, 0));
  const Stamp t = readClock();
  EXPECT_EQ(t.hour, 10);
  EXPECT_EQ(t.minute, 20);
  // The host clock runs on between setting and reading, hence a range of seconds.
  EXPECT_GE(t.second, 30);
  EXPECT_LE(t.second, 32);
}

TEST_F(ClockTest, AnUnreadableSettingMeansTheHostClock) {
  // Well formed, but February 30 is no real date; the second setting below lacks its seconds. Both
  // give the host's year.
  setenv("TALLIX_CLOCK", "1992-02-30 10:00:00", 1);
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  EXPECT_EQ(readClock().year, local.tm_year + 1900);
  setenv("TALLIX_CLOCK", "1992-02-28 10:00", 1);
  EXPECT_EQ(readClock().year, local.tm_year + 1900);
}

TEST_F(ClockTest, CorrectionHoldsForTheRunWhenItCannotBeKept) {
  fs::create_directory(base + "/logs.clk");  // the rename over it fails
  ASSERT_TRUE(setDate(1995, 5, 5));
  EXPECT_EQ(stamp(), "1995-05-05 23:59:50.00 5");
  int entries = 0;
  for (const auto& e : fs::directory_iterator(base)) entries += e.exists();
  EXPECT_EQ(entries, 1);  // no temporary file is left beside it
  // Here not even a temporary file can be created. The time is still taken, on top of the 1995
  // date held in memory.
  detail::setSuiteDirectoryForTests(base + "/missing");
  ASSERT_TRUE(setTime(7, 0, 0, 0));
  EXPECT_EQ(stamp(), "1995-05-05 07:00:00.00 5");
}

// A kept correction is a whole number of seconds that keeps the clock in
// the years DOS keeps; anything else is a damaged file, ignored with a note
// naming it, and the host's clock is used.
TEST_F(ClockTest, AClockFileThatIsNoCorrectionIsIgnoredWithANote) {
  const long long day = 86400;
  const long long from = platform::daysFromCivil(1992, 2, 28);
  // The file text that moves the fixed date to February 28 of the given year: for 1980 it is -4383
  // days, "-378691200".
  auto yearsTo = [&](int year) {
    return std::to_string((platform::daysFromCivil(year, 2, 28) - from) * day) + "\n";
  };
  struct Case {
    std::string text;
    int shownYear;
    int shownSecond;
  };
  // Seconds tell whether a number was applied: 12 turns 23:59:50 into 00:00:02, so "12abc" showing
  // 50 was refused whole, not read up to its letters.
  const Case cases[] = {
      {yearsTo(2099), 2099, 50},
      {yearsTo(1980), 1980, 50},
      {yearsTo(2100), 1992, 50},
      {yearsTo(1979), 1992, 50},
      {yearsTo(2190), 1992, 50},
      {yearsTo(1794), 1992, 50},
      {"4000000000\n", 1992, 50},
      {"-2000000000", 1992, 50},
      {"12abc\n", 1992, 50},
      {"12\n", 1992, 2},
      {"", 1992, 50},
      {" 5\n", 1992, 50},
      {"5\n\n", 1992, 50},
      {"99999999999999999999", 1992, 50},
  };
  for (const Case& c : cases) {
    detail::resetClockForTests();
    // The unnamed stream closes at the end of this statement, so the bytes are in the file before
    // the clock is read.
    std::ofstream(base + "/logs.clk", std::ios::trunc) << c.text;
    const Stamp now = readClock();
    EXPECT_EQ(now.year, c.shownYear) << c.text;
    EXPECT_EQ(now.second, c.shownSecond) << c.text;
  }
}

// Not a plain file: never opened in a way that could wait (a FIFO nobody
// writes hung every program of the suite), never followed.
TEST_F(ClockTest, AClockFileThatIsNotAPlainFileIsIgnoredAndNeverWaitedFor) {
  // If the link were followed, these 3600 seconds would show as 00:59:50 on the 29th.
  std::ofstream(base + "/elsewhere") << "3600\n";
  fs::create_symlink(base + "/elsewhere", base + "/logs.clk");
  EXPECT_EQ(stamp(), "1992-02-28 23:59:50.00 5") << "a link is not followed";
  fs::remove(base + "/logs.clk");
  ASSERT_EQ(mkfifo((base + "/logs.clk").c_str(), 0600), 0);
  // The reading is done in a child, so an open that blocks cannot hang the test program itself.
  const pid_t child = fork();
  if (child == 0) _exit(stamp() == "1992-02-28 23:59:50.00 5" ? 0 : 1);
  int status = 0;
  // Polls for about two seconds at most, 200 times 10 ms.
  for (int waited = 0; waited < 200 && waitpid(child, &status, WNOHANG) == 0; ++waited)
    usleep(10 * 1000);
  // Zero means the child is still running. Once the loop has collected it, this call gives -1 and
  // the branch is skipped.
  if (waitpid(child, &status, WNOHANG) == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "reading the clock waited on a FIFO";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The one calendar check, for any 16-bit year a stored stamp may hold.
TEST(RealDateTest, DaysOfTheMonthByTheGregorianRule) {
  struct Case {
    int year, month, day;
    bool real;
  };
  // Century years are leap only when divisible by 400: 65200 is, 65500 is not. 65532 is an
  // ordinary multiple of four.
  constexpr Case cases[] = {
      {2026, 12, 20, true}, {2026, 4, 30, true},   {2026, 4, 31, false},  {2026, 1, 31, true},
      {2026, 2, 28, true},  {2026, 2, 29, false},  {2024, 2, 29, true},   {2000, 2, 29, true},
      {1900, 2, 29, false}, {2100, 2, 29, false},  {2026, 0, 1, false},   {2026, 13, 1, false},
      {2026, 1, 0, false},  {2026, 1, 32, false},  {2026, 255, 1, false}, {2026, 1, 255, false},
      {65532, 2, 29, true}, {65500, 2, 29, false}, {65200, 2, 29, true},  {0, 2, 29, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    EXPECT_EQ(platform::realDate(c.year, c.month, c.day), c.real);
  }
}

}  // namespace
}  // namespace platform
