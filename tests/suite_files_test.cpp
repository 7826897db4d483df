// The suite's own files are the suite's: a ledger planted as a link or a
// second name of another file is refused by every writer, the lock is never
// made through a link, and where a file is there in two spellings every
// program uses the one of the suite's table and says so.
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "harness.h"

namespace {

namespace fs = harness::fs;
using harness::RunResult;

const std::string kStep = harness::kIdle;
const records::LogRecord kTom = harness::makeRecord("Tom", "Games", "", 5, 3, 1990, 9, 7, 3);
const records::LogRecord kAnn = harness::stampedOff(
    harness::makeRecord("Ann", "Work", "", 5, 3, 1990, 8, 0, 0), 5, 3, 1990, 8, 30, 0);

// A program of the suite without a headless twin, copied in beside the others.
void addProgram(const harness::Suite& s, const char* program) {
  if (!fs::exists(s.dir / program))
    fs::copy_file(fs::path(TALLIX_BIN_DIR) / program, s.dir / program);
}

TEST(SuiteFiles, LogOffRefusesALedgerThatIsALinkOrHasOtherNames) {
  struct Case {
    const char* what;
    bool symbolic;
    const char* reason;
  };
  const Case kCases[] = {{"a symbolic link", true, "it is a symbolic link"},
                         {"a hard link", false, "it has other hard links"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    harness::Suite s;
    s.write("LOGS.TMP", harness::bytesOf(kTom));
    // Another suite's ledger, or any file of the person who planted it.
    const fs::path outside = s.root / "outside";
    const std::vector<uint8_t> kept = harness::logOf({kAnn});
    {
      std::FILE* f = std::fopen(outside.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fwrite(kept.data(), 1, kept.size(), f);
      std::fclose(f);
    }
    if (c.symbolic)
      fs::create_symlink(outside, s.dir / "logs.prm");
    else
      fs::create_hard_link(outside, s.dir / "logs.prm");
    const RunResult r = s.run("log-off", "", {.clock = "1990-03-05 10:00:00"});
    EXPECT_EQ(r.exitCode, 5) << r.output;
    EXPECT_NE(r.output.find(std::string("(LOGS.PRM): ") + c.reason), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("tallycfg --share"), std::string::npos) << r.output;
    EXPECT_EQ(harness::readText(outside), std::string(kept.begin(), kept.end()))
        << "nothing written outside the suite";
    EXPECT_TRUE(s.exists("LOGS.TMP")) << "the entry stays open, to be logged off once mended";
  }
}

TEST(SuiteFiles, TheLockIsNeverMadeThroughALink) {
  for (const char* program : {"log-in", "log-off"}) {
    SCOPED_TRACE(program);
    harness::Suite s;
    s.config({"--name", "Tom", "--use", "Games"});
    s.write("LOGS.TMP", harness::bytesOf(kTom));
    const fs::path named = s.root / "made-elsewhere";
    fs::create_symlink(named, s.dir / "logs.lck");
    const RunResult r = s.run(program, kStep + "{F10}" + kStep + "y");
    EXPECT_NE(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("(LOGS.LCK)"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(fs::symlink_status(named))) << "no file made where the link points";
    EXPECT_EQ(s.read("LOGS.TMP"), harness::bytesOf(kTom));
  }
}

// LOGS.PRM (as tallylog once made it) beside logs.prm (as LOG-OFF made it):
// what LOG-OFF appends is what tallysum totals and tallylog lists.
TEST(SuiteFiles, TwoSpellingsOfTheLedgerAreOneFileForEveryProgram) {
  harness::Suite s;
  addProgram(s, "tallylog");
  s.write("LOGS.PRM", harness::logOf({kAnn, kAnn}));
  s.write("logs.prm", {});
  s.write("LOGS.TMP", harness::bytesOf(kTom));
  const RunResult off = s.run("log-off", "", {.clock = "1990-03-05 10:00:00"});
  ASSERT_EQ(off.exitCode, 0) << off.output;
  EXPECT_NE(off.output.find("LOGS.PRM and logs.prm are both in"), std::string::npos) << off.output;
  EXPECT_NE(off.output.find("every program of the suite uses logs.prm"), std::string::npos)
      << off.output;
  EXPECT_EQ(s.read("logs.prm"), harness::bytesOf(harness::stampedOff(kTom, 5, 3, 1990, 10, 0, 0)));

  const RunResult report = s.run("tallysum", "", {.args = {"report", "--format", "csv"}});
  ASSERT_EQ(report.exitCode, 0) << report.output;
  EXPECT_NE(report.output.find("Tom"), std::string::npos) << report.output;
  EXPECT_EQ(report.output.find("Ann"), std::string::npos) << report.output;
  EXPECT_NE(report.output.find("uses logs.prm"), std::string::npos) << report.output;

  const RunResult list = s.run("tallylog", "", {.args = {"list"}});
  ASSERT_EQ(list.exitCode, 0) << list.output;
  EXPECT_NE(list.output.find("Tom"), std::string::npos) << list.output;
  EXPECT_EQ(list.output.find("Ann"), std::string::npos) << list.output;
  EXPECT_NE(list.output.find("uses logs.prm"), std::string::npos) << list.output;
}

// One name for a new file, whichever program makes it.
TEST(SuiteFiles, ANewLedgerIsMadeUnderTheTablesNameByEveryProgram) {
  harness::Suite s;
  addProgram(s, "tallylog");
  const RunResult add = s.run("tallylog", "",
                              {.args = {"add", "--name", "Ann", "--use", "Work", "--on",
                                        "1990-03-05 08:00:00", "--off", "1990-03-05 08:30:00"}});
  ASSERT_EQ(add.exitCode, 0) << add.output;
  const std::set<std::string> files = harness::filesIn(s.dir);
  EXPECT_TRUE(files.count("logs.prm")) << add.output;
  EXPECT_FALSE(files.count("LOGS.PRM")) << add.output;
  EXPECT_TRUE(files.count("logs.aud")) << add.output;
}

}  // namespace
