/*
 * Checks the printer's status reading, its messages and the waiting dialog against scripted status
 * bytes and keys. Each test walks a table of cases and names the running one with SCOPED_TRACE.
 * Settings are held by scoped objects, and the printer's output goes to a file in a temporary
 * directory, so the bytes sent can be compared exactly.
 */
#include "screens/printer_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/screen.h"
#include "platform/test_directory.h"
#include "screens/frames.h"

namespace screens {
namespace {

TEST(PrinterDialogTest, MessageByExactStatus) {
  struct Case {
    int status;
    const char* message;
  };
  // The last three rows are values with no message of their own; 96 is 64 + 32 and must give
  // neither "OFF" nor "OUT".
  constexpr Case cases[] = {
      {161, "Printer is Busy"},
      {0, "Printer is OFF LINE"},
      {64, "Printer is OFF"},
      {32, "Paper is OUT"},
      {16, "An unknown printer error occurred"},  // selected but busy
      {41, "An unknown printer error occurred"},  // time-out, paper out, I/O error
      {96, "An unknown printer error occurred"},
  };
  for (const Case& c : cases) EXPECT_STREQ(printerStatusMessage(c.status), c.message);
}

// The status bytes come from TALLIX_PRINTER_STATUS, one per reading; the
// DC4 lands in the TALLIX_PRINTER file.
TEST(PrinterDialogTest, StatusIsReadAgainAfterADc4OnlyWhenItIsExactly128) {
  struct Case {
    const char* statuses;
    int status;
    bool dc4;
  };
  // The second byte shows whether another reading took place: "144,0" must give 144, as a needless
  // second reading would return 0, while "128,0" must give 0.
  constexpr Case cases[] = {
      {"144,0", 144, false},  {"128,144", 144, true}, {"128,0", 0, true},
      {"128,128", 128, true}, {"16,144", 16, false},  {"0,144", 0, false},
  };
  platform::test_directory::TempSuiteDirectory suite;
  const std::string printer = (suite.host() / "printer.out").string();
  const platform::test_directory::ScopedSetting device("TALLIX_PRINTER", printer.c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statuses);
    // The output of the case before must go, or its DC4 would be found in a case that expects
    // none.
    std::filesystem::remove(printer);
    const platform::test_directory::ScopedSetting statuses("TALLIX_PRINTER_STATUS", c.statuses);
    EXPECT_EQ(printerStatus(), c.status);
    EXPECT_EQ(suite.read("printer.out"),
              c.dc4 ? std::vector<uint8_t>{0x14} : std::vector<uint8_t>{});
  }
}

TEST(PrinterDialogTest, AReadyPrinterShowsNoDialog) {
  struct Case {
    const char* statuses;
    bool dc4;
  };
  // "128,128" is ready too: a status still 128 after the DC4 does not bring up the dialog.
  constexpr Case cases[] = {{"144", false}, {"128,144", true}, {"128,128", true}};
  platform::test_directory::TempSuiteDirectory suite;
  const std::string printer = (suite.host() / "printer.out").string();
  const platform::test_directory::ScopedSetting device("TALLIX_PRINTER", printer.c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statuses);
    std::filesystem::remove(printer);
    const platform::test_directory::ScopedSetting setting("TALLIX_PRINTER_STATUS", c.statuses);
    platform::screen().videoMode = 3;
    startDisplay(Program::logOff);
    // A copy, not a reference, so that the cells can be compared after awaitPrinter has had its
    // chance to draw.
    const platform::Screen before = platform::screen();
    EXPECT_TRUE(awaitPrinter());
    EXPECT_EQ(std::memcmp(platform::screen().cells, before.cells, sizeof before.cells), 0);
    EXPECT_EQ(suite.read("printer.out"),
              c.dc4 ? std::vector<uint8_t>{0x14} : std::vector<uint8_t>{});
  }
}

using platform::test_support::ScriptedKeys;

TEST(PrinterDialogTest, XGivesUpAndAnyOtherKeyAsksAgainInEveryProgram) {
  // The caller decides what giving up means: the dialog only answers.
  struct Case {
    Program program;
    const char* statuses;
    const char* keys;
    bool ready;
  };
  // One key is used up per failing status. "32,0,144" with "ab" draws the dialog twice, "a"
  // answering 32 and "b" answering 0, before 144 ends the wait.
  constexpr Case cases[] = {
      {Program::logOff, "0", "X", false},          {Program::logOff, "0", "x", false},
      {Program::tallySum, "0", "X", false},        {Program::logOff, "0,144", "a", true},
      {Program::tallySum, "32,0,144", "ab", true},
  };
  platform::test_directory::TempSuiteDirectory suite;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.statuses) + " " + c.keys);
    const platform::test_directory::ScopedSetting setting("TALLIX_PRINTER_STATUS", c.statuses);
    platform::screen().videoMode = 3;
    startDisplay(c.program);
    const ScriptedKeys keys(c.keys);
    EXPECT_EQ(awaitPrinter(), c.ready);
    // The dialog stays drawn, in the program's form: LOG-OFF's double
    // frame at (40, 3), TALLYSUM's single one at (19, 9).
    const bool logOff = c.program == Program::logOff;
    // Cells count from 0 and row first, so (40, 3) is cells[2][39] and (19, 9) is cells[8][18].
    // 0xC9 and 0xDA are the double and single top left corners of code page 437.
    EXPECT_EQ(platform::screen().cells[logOff ? 2 : 8][logOff ? 39 : 18].ch, logOff ? 0xC9 : 0xDA);
  }
}

}  // namespace
}  // namespace screens
