// Settings the programs cannot use stop them before anything is shown or
// written.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "harness.h"

namespace {

TEST(Settings, AMistypedSettingEndsTheProgramAtOnce) {
  struct Case {
    const char* program;
    const char* clock;
    const char* drives;
    const char* message;
  };
  harness::Suite suite;
  suite.config({"--name", "Tom", "--use", "Games"});
  const std::string goodDrives = "C=" + suite.root.string();
  const Case kCases[] = {
      {"log-in", "garbage", "", "TALLIX_CLOCK must be"},
      {"log-in", "1990-02-30 10:00:00", "", "TALLIX_CLOCK must be"},
      {"log-off", "1990-03-05 24:00:00", "", "TALLIX_CLOCK must be"},
      {"log-in", "1990-03-05 09:07:03", "C:/tmp", "TALLIX_DRIVES must"},
      {"log-off", "1990-03-05 09:07:03", "C=relative", "TALLIX_DRIVES must"},
      {"log-in", "1990-03-05 09:07:03", "C=/proc", "no drive that holds this program"},
  };
  for (const Case& c : kCases) {
    harness::Options o;
    o.clock = c.clock;
    o.drives = *c.drives ? c.drives : goodDrives;
    const harness::RunResult r = suite.run(c.program, "{F10}", o);
    EXPECT_EQ(r.exitCode, 2) << c.program << " " << c.clock << " " << c.drives;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_TRUE(r.screens.empty()) << "nothing was shown";
    EXPECT_FALSE(suite.exists("logs.tmp"));
  }
}

// The batch commands read the same settings: a clock outside the years DOS
// keeps and a drive map without the program's directory are bad settings,
// one line naming them and exit code 2, before any log is read.
TEST(Settings, TheBatchCommandsRefuseTheSameSettings) {
  harness::Suite suite;
  struct Case {
    const char* clock;
    const char* drives;
    const char* message;
  };
  const std::string goodDrives = "C=" + suite.root.string();
  const Case kCases[] = {
      {"1979-12-31 23:59:59", "", "TALLIX_CLOCK must be"},
      {"2100-01-01 00:00:00", "", "TALLIX_CLOCK must be"},
      {"1990-03-05 09:07:03", "C=/proc", "no drive that holds this program"},
  };
  for (const char* command : {"report", "summary"}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(command) + " " + c.clock + " " + c.drives);
      harness::Options o;
      o.clock = c.clock;
      o.drives = *c.drives ? c.drives : goodDrives;
      o.args = {command};
      if (std::string(command) == "summary") o.args.insert(o.args.end(), {"--by", "name"});
      const harness::RunResult r = suite.run("tallysum", "", o);
      EXPECT_EQ(r.exitCode, 2) << r.output;
      EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
      EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    }
  }
  // The edges of the range are good clocks.
  for (const char* clock : {"1980-01-01 00:00:00", "2099-12-31 23:59:59"}) {
    harness::Options o;
    o.clock = clock;
    o.args = {"report"};
    const harness::RunResult r = suite.run("tallysum", "", o);
    EXPECT_EQ(r.output.find("TALLIX_CLOCK"), std::string::npos) << clock << ": " << r.output;
  }
}

}  // namespace
