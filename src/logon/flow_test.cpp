// LOG-IN's loop over configuration files, in this process: a file loaded
// from a drive prompt is an outcome handed up to the flow (the pick screen
// again), not a pick screen started from inside the prompt.
#include "logon/flow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logon/flow_internal.h"
#include "logon/state.h"
#include "platform/screen.h"
#include "platform/test_directory.h"
#include "screens/directories.h"
#include "screens/frames.h"

namespace logon {
namespace {

using platform::test_directory::ScopedSetting;
using platform::test_support::ScriptedKeys;

std::vector<uint8_t> configWith(const std::vector<std::string>& names) {
  records::ConfigRecord r;
  for (auto& entry : r.names) entry.assign("        ");
  for (auto& entry : r.uses) entry.assign("        ");
  for (size_t i = 0; i < names.size(); ++i) r.names[i].assign(names[i]);
  r.uses[0].assign("GAMES   ");
  r.passwordField.assign("N");
  r.desktopCommands.assign("N");
  const records::ConfigRecordBytes bytes = records::encodeConfigRecord(r);
  return {bytes.begin(), bytes.end()};
}

class LogInFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(suite.enter(), 0);
    platform::screen().videoMode = 3;
    screens::startDisplay(screens::Program::logIn);
    screens::directories().startDirectory = suite.dos() + "\\";
    suite.write("OTHER.CNF", configWith({"ZED     ", "YAN     "}));
  }
  platform::test_directory::TempSuiteDirectory suite;
  const ScopedSetting clock{"TALLIX_CLOCK", "1989-12-09 10:20:33"};
  const ScopedSetting disk{"TALLIX_DISK_FREE", nullptr};
  LogOnState st;
};

TEST_F(LogInFlowTest, AFileLoadedAtThePromptShowsThePickScreenAgain) {
  const ScriptedKeys keys("{AltL}OTHER\n");
  const Next next = loadConfiguration(st);
  EXPECT_EQ(next.kind, Next::Kind::pickAgain);
  EXPECT_EQ(st.configFileName, "OTHER.CNF");
  EXPECT_EQ(st.nameCount, 2);
  EXPECT_EQ(st.nameList[0].str(), "ZED     ");
  EXPECT_TRUE(st.progress.configLoaded);
}

// "X" leaves LOG-IN with its own ending; ALT-L and no name goes on with the
// prompt, whose file is then tried again.
TEST_F(LogInFlowTest, TheLeaveAtThePromptIsAnEnding) {
  for (const char* script : {"x", "{AltL}\n\nx"}) {
    SCOPED_TRACE(script);
    st.progress = LoadProgress{};
    const ScriptedKeys keys(script);
    const Next next = loadConfiguration(st);
    ASSERT_EQ(next.kind, Next::Kind::leave);
    EXPECT_EQ(next.ending.exitCode, 0);
    EXPECT_EQ(next.ending.screen, platform::ScreenLeft::cleared);
    EXPECT_EQ(next.ending.returnTo, suite.dos() + "\\");
    EXPECT_FALSE(st.progress.configLoaded);
  }
}

TEST_F(LogInFlowTest, ALoadableFileGoesOn) {
  suite.write("LOGS.CNF", configWith({"ANN     "}));
  const Next next = loadConfiguration(st);
  EXPECT_TRUE(next.goesOn());
  EXPECT_EQ(st.nameCount, 1);
  EXPECT_EQ(st.progress.loadsCompleted, 1);
}

}  // namespace
}  // namespace logon
