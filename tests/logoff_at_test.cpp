// log-off --at TIME: the forgotten log-off closed at the time given, the
// refusals before the screen opens, and an entry stamped already.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace {

using harness::Options;
using harness::padded;
using harness::readText;
using harness::RunResult;
using harness::stampedOff;
using records::LogRecord;

// SetUp leaves one open entry, logged on at 09:00 on 19 December 2026, and run() fixes the clock
// at 09:30 the next morning. A log-off stamped from the clock would fall on the 20th, so a stamp
// on the 19th shows that the time came from --at.
class LogOffAt : public ::testing::Test {
 protected:
  harness::Suite suite;
  // Logged on the evening before and never logged off.
  const LogRecord ann = harness::makeRecord("ANN", "BUDGET", "", 19, 12, 2026, 9, 0, 0);
  const std::string kMorning = "2026-12-20 09:30:00";

  void SetUp() override {
    harness::fs::create_directories(suite.root / "WORK");
    suite.write("LOGS.TMP", harness::bytesOf(ann));
  }
  // WORK is the start directory, so SetUp must have made it first; the log files are looked for in
  // the program directory, not there.
  RunResult run(const std::string& keys, std::vector<std::string> args,
                std::vector<std::pair<std::string, std::string>> env = {}) const {
    Options o;
    o.args = std::move(args);
    o.clock = kMorning;
    o.cwd = "WORK";
    o.env = std::move(env);
    return suite.run("log-off", keys, o);
  }
  // LOG-OFF creates the log as logs.prm.
  std::vector<uint8_t> prm() const { return suite.read("logs.prm"); }
  static std::string totalRow(const harness::ScreenShot& s, int row) {
    return s.text(2, 7 + row, 43);
  }
};

TEST_F(LogOffAt, TheEntryIsClosedAtTheTimeGivenAndThePrintRequestStandsEitherSide) {
  const harness::fs::path printer = suite.root / "printer.txt";
  struct Case {
    std::vector<std::string> args;
    bool printed;
  };
  // From 09:00 to 17:30 is 8.5 hours, or 30600 seconds, in each of the three forms. The bare 17:30
  // takes its day from the log-on, the 19th, although the clock already says the 20th. The print
  // switch is tried both after the option and before it.
  const Case cases[] = {
      {{"--at", "17:30"}, false},
      {{"--at", "2026-12-19 17:30:00", "P"}, true},
      {{"/P", "--at=2026-12-19T17:30:00"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    // A successful run erases LOGS.TMP and adds to the log, so both are reset here; otherwise
    // prm() would hold more than the one record compared below.
    suite.write("LOGS.TMP", harness::bytesOf(ann));
    harness::fs::remove(suite.dir / "logs.prm");
    harness::fs::remove(printer);
    const RunResult r = run("{snap unexpected}", c.args, {{"TALLIX_PRINTER", printer.string()}});
    ASSERT_EQ(r.exitCode, 0) << r.output << r.last().dump();
    // The same day: no warning and no question about the clock.
    EXPECT_EQ(r.find("unexpected"), nullptr) << r.screens.front().dump();
    EXPECT_EQ(totalRow(r.last(), 4), padded("*** Total Secs: 30600", 43));
    EXPECT_EQ(totalRow(r.last(), 7), padded("OFF:  Dec 19,2026  17:30:00", 43));
    EXPECT_EQ(prm(), harness::bytesOf(stampedOff(ann, 19, 12, 2026, 17, 30, 0)));
    EXPECT_FALSE(suite.exists("LOGS.TMP"));
    EXPECT_EQ(readText(printer).find("OFF:  Dec 19,2026  17:30:00\r\n") != std::string::npos,
              c.printed)
        << readText(printer);
  }
}

TEST_F(LogOffAt, ALaterDayIsOnlyWarnedOf) {
  // 01:00 on the 20th is past the log-on's day but before the clock's 09:30, so it is accepted.
  // The x dismisses the warning.
  const RunResult r = run("{snap warned}x", {"--at", "2026-12-20 01:00:00"});
  ASSERT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  const harness::ScreenShot* warned = r.find("warned");
  ASSERT_NE(warned, nullptr);
  EXPECT_EQ(harness::dialogRow(*warned, 5), padded("DATE LATER than the one you logged"));
  EXPECT_EQ(harness::dialogRow(*warned, 9), padded("Press any key to continue"));
  EXPECT_FALSE(warned->contains("Change the system")) << warned->dump();
  EXPECT_EQ(prm(), harness::bytesOf(stampedOff(ann, 20, 12, 2026, 1, 0, 0)));
}

TEST_F(LogOffAt, ATimeBeforeTheLogOnOrAfterNowIsRefusedBeforeTheScreen) {
  struct Case {
    std::string at, message;
  };
  // The first two miss the allowed range by one minute: 08:59 against the 09:00 log-on, 09:31
  // against the 09:30 clock. The last two name no real time, so the message quotes them as typed
  // instead of as a full date.
  const Case cases[] = {
      {"08:59",
       "log-off: --at 2026-12-19 08:59:00 is before the log-on 2026-12-19 09:00:00: "
       "nothing changed\n"},
      {"2026-12-20 09:31:00", "log-off: --at 2026-12-20 09:31:00 is after now: nothing changed\n"},
      {"24:00",
       "log-off: --at takes a date and time as 2026-12-20 17:30:00, or HH:MM of the log-on's day, "
       "not '24:00'\n"},
      {"2026-02-30 10:00:00",
       "log-off: --at takes a date and time as 2026-12-20 17:30:00, or HH:MM of the log-on's day, "
       "not '2026-02-30 10:00:00'\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = run("", {"--at", c.at});
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_EQ(r.output, c.message);
    EXPECT_TRUE(r.screens.empty()) << "the screen never opened";
    // The entry is not written again between cases, so a refusal that altered it would also fail
    // the cases after it.
    EXPECT_EQ(suite.read("LOGS.TMP"), harness::bytesOf(ann));
    EXPECT_FALSE(suite.exists("logs.prm"));
  }
}

TEST_F(LogOffAt, AMistypedOptionClosesNothing) {
  // An abbreviation is not taken for --at, and a valid P does not excuse the unknown option that
  // follows it.
  const std::vector<std::string> cases[] = {{"--a", "17:00"}, {"--time=17:00"}, {"P", "--print"}};
  for (const std::vector<std::string>& args : cases) {
    const RunResult r = run("", args);
    EXPECT_EQ(r.exitCode, 2) << r.output;
    // In the first case the last argument is the value 17:00, so the option is the one in front.
    // In the other two the last argument is the option itself, quoted with any =value.
    const std::string& mistyped = args.back() == "17:00" ? args.front() : args.back();
    EXPECT_EQ(r.output, "log-off: unknown option " + mistyped + " (see log-off --help)\n");
    EXPECT_TRUE(r.screens.empty()) << "the screen never opened";
    EXPECT_EQ(suite.read("LOGS.TMP"), harness::bytesOf(ann));
    EXPECT_FALSE(suite.exists("logs.prm"));
  }
}

TEST_F(LogOffAt, AnEntryStampedAlreadyKeepsItsStamp) {
  // 17:30 would be a valid time for this log-on, so only the stamp of 18:00 already in the entry
  // can be the reason for ignoring it.
  const LogRecord stamped = stampedOff(ann, 19, 12, 2026, 18, 0, 0);
  suite.write("LOGS.TMP", harness::bytesOf(stamped));
  const RunResult r = run("", {"--at", "17:30"});
  ASSERT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  EXPECT_NE(
      r.last().row(17).find("--at 17:30 is ignored: this entry's log-off was stamped already"),
      std::string::npos)
      << r.last().dump();
  EXPECT_EQ(prm(), harness::bytesOf(stamped));
}

}  // namespace
