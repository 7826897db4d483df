// LOG-OFF's flow in this process: the move of the entry and the endings it
// hands up instead of ending the program where it stands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logoff/logoff.h"
#include "platform/screen.h"
#include "platform/test_directory.h"
#include "screens/directories.h"
#include "screens/frames.h"

namespace logoff {
namespace {

using platform::test_directory::ScopedSetting;

std::vector<uint8_t> openEntry() {
  records::LogRecord r;
  r.name.assign("SMITH   ");
  r.use.assign("BUDGET  ");
  r.logOn.day = 9;
  r.logOn.month = 12;
  r.logOn.year = 1989;
  r.logOn.hour = 8;
  r.logOn.minute = 5;
  r.logOn.second = 3;
  const records::LogRecordBytes bytes = records::encodeLogRecord(r);
  return {bytes.begin(), bytes.end()};
}

std::string row(int y) {
  std::string text;
  for (const platform::Cell& c : platform::screen().cells[y - 1]) text += static_cast<char>(c.ch);
  return text;
}

class LogOffFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(suite.enter(), 0);
    platform::screen().videoMode = 3;
    screens::startDisplay(screens::Program::logOff);
    screens::directories().startDirectory = suite.dos() + "\\";
  }
  platform::test_directory::TempSuiteDirectory suite;
  const ScopedSetting clock{"TALLIX_CLOCK", "1989-12-09 10:20:33"};
  const ScopedSetting disk{"TALLIX_DISK_FREE", nullptr};
};

TEST_F(LogOffFlowTest, TheEntryMovesToThePermanentLogAndTheFlowGoesOn) {
  suite.write("LOGS.TMP", openEntry());
  LogOffState state;
  EXPECT_FALSE(closeOpenRecord(state));
  EXPECT_FALSE(suite.exists("LOGS.TMP"));
  EXPECT_FALSE(suite.exists("logs.tmp"));
  const std::vector<uint8_t> log = suite.read("logs.prm");
  ASSERT_EQ(log.size(), records::kLogRecordSize);
  const records::LogRecord moved = records::decodeLogRecord(log.data());
  EXPECT_EQ(moved.logOff.hour, 10);
  EXPECT_EQ(moved.logOff.second, 33);
  EXPECT_EQ(row(11).substr(1, 20), "*** Total Secs: 8130");
  EXPECT_EQ(row(14).substr(1, 26), "OFF:  Dec 9,1989  10:20:33");
}

// What cannot be moved ends the run with an ending for main: its exit
// code, the message on row 18, and whether the start directory comes back.
TEST_F(LogOffFlowTest, WhatCannotBeMovedIsAnEnding) {
  std::vector<uint8_t> damaged = openEntry();
  damaged[0] = 200;  // a name longer than its field
  struct Case {
    const char* what;
    std::vector<uint8_t> file;  // empty: no LOGS.TMP
    const char* keys;
    int exitCode;
    const char* row18;
    bool returns;
  };
  const Case cases[] = {
      {"damaged", damaged, "", 1, "LOGS.TMP is damaged (", true},
      {"short", {1, 2, 3}, "", 1, " A Read Error on the disk has occurred", false},
      {"missing, X at the prompt", {}, "x", 0, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.file.empty()) {
      std::filesystem::remove(suite.host() / "LOGS.TMP");
    } else {
      suite.write("LOGS.TMP", c.file);
    }
    const platform::test_support::ScriptedKeys keys(c.keys);
    LogOffState state;
    const screens::Leave left = closeOpenRecord(state);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->exitCode, c.exitCode);
    EXPECT_EQ(left->screen, platform::ScreenLeft::cursorBelow);
    EXPECT_EQ(left->returnTo, c.returns ? suite.dos() + "\\" : "");
    EXPECT_EQ(row(18).rfind(c.row18, 0), 0u) << row(18);
    EXPECT_EQ(suite.read("LOGS.TMP"), c.file);  // kept as it was
    EXPECT_FALSE(suite.exists("logs.prm"));
  }
}

}  // namespace
}  // namespace logoff
