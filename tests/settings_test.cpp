// Settings the programs cannot use stop them before anything is shown or
// written.
#include <gtest/gtest.h>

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

}  // namespace
