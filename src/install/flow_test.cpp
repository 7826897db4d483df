// INSTALL's abort paths in this process: each one is the install's ending,
// handed up to main, with "Install aborted" on the title row.
#include <gtest/gtest.h>

#include <string>

#include "install/install.h"
#include "platform/screen.h"
#include "platform/test_directory.h"

namespace install {
namespace {

std::string row(int y) {
  std::string text;
  for (const platform::Cell& c : platform::screen().cells[y - 1]) text += static_cast<char>(c.ch);
  return text;
}

// With no program arguments, getDestination asks for the path first, so each script starts at that
// prompt.
TEST(InstallFlowTest, EveryAbortIsAnEnding) {
  platform::test_directory::TempSuiteDirectory suite;
  ASSERT_EQ(suite.enter(), 0);
  std::filesystem::create_directories(suite.host() / "parent");
  const std::string missing = suite.dos() + "\\NONE\\DEEPER";
  struct Case {
    const char* what;
    std::string keys;
    int exitCode;
  };
  // The {idle} stands before the last key because ensureDestination discards a key already waiting
  // before it puts its question. PARENT exists, so NEW brings the create question, while NONE does
  // not, so DEEPER ends with code 1.
  const Case cases[] = {
      {"ESC at the path", "{Esc}", 0},
      {"ESC at the confirmation", suite.dos() + "\n{Esc}", 0},
      {"N to the new directory", suite.dos() + "\\PARENT\\NEW\ny{idle}n", 0},
      {"a missing parent", missing + "\ny{idle}x", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh screen keeps one case's message from satisfying the next.
    platform::screen() = platform::Screen{};
    platform::screen().videoMode = 3;
    InstallState state;
    const platform::test_support::ScriptedKeys keys(c.keys);
    const platform::Ending ending = runInstall(state);
    EXPECT_EQ(ending.exitCode, c.exitCode);
    EXPECT_EQ(ending.screen, platform::ScreenLeft::asDrawn);
    EXPECT_EQ(ending.returnTo, "");
    // Searching backwards from position 0 can match only at the start of the row.
    EXPECT_EQ(row(1).rfind("Install aborted", 0), 0u) << row(1);
    EXPECT_EQ(platform::screen().cursorY, 2);
  }
  // The directory is made only after a yes, so N must leave nothing behind.
  EXPECT_FALSE(std::filesystem::exists(suite.host() / "parent" / "NEW"));
}

}  // namespace
}  // namespace install
