/*
 * Checks the path and prompt texts, the move into the program's directory and back, and the
 * untouched screen when the disk has room. The directory tests run inside a temporary directory
 * and go through the shared state behind directories(), which remembers where the run began.
 */
#include "common/directories.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/frames.h"
#include "common/test_support.h"
#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/screen.h"

namespace common {
namespace {

TEST(DirectoriesTest, WithLeadingBackslash) {
  struct Case {
    const char* path;
    const char* result;
  };
  constexpr Case cases[] = {
      {"LOGS", "\\LOGS"}, {"\\LOGS", "\\LOGS"}, {"A\\B", "\\A\\B"}, {"\\", "\\"}, {"", "\\"}};
  for (const Case& c : cases) EXPECT_EQ(withLeadingBackslash(c.path), c.result);
}

TEST(DirectoriesTest, PromptLinesNameTheMappedDrives) {
  // Without TALLIX_DRIVES, C is the only drive.
  const test_support::ScopedSetting drives("TALLIX_DRIVES", nullptr);
  platform::detail::resetDosStateForTests();
  EXPECT_EQ(validDrivesLine(), "Valid Drives:  C ");
  const PromptLines lines = fileNotFoundLines("logs.cnf");
  const PromptLines expected = {
      "logs.cnf File Not found.", "Please insert the correct disk", "Valid Drives:  C ",
      "Press RETURN to ACCEPT the disk drive on line 1", "Disk Drive : :"};
  EXPECT_EQ(lines, expected);
}

// Each test gets its own fixture and so its own temporary directory; destroying suite makes the
// earlier directory current again before the tree is deleted.
class ProgramDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(suite.enter("work"), 0); }
  test_support::TempSuiteDirectory suite;
};

TEST_F(ProgramDirectoryTest, EnterAndReturn) {
  const std::string start = test_support::upper(suite.dos()) + "\\WORK";
  enterProgramDirectory();
  EXPECT_EQ(directories().startDirectory, start + "\\");
  const std::string program = platform::programFilePath();
  // Cut after the last backslash, which stays: in C:\BIN\T.EXE it is at index 6, so seven
  // characters remain.
  const std::string programDirectory = program.substr(0, program.rfind('\\') + 1);
  EXPECT_EQ(directories().programDirectory, programDirectory);
  EXPECT_EQ(platform::currentDirectory(platform::currentDrive()) + "\\", programDirectory);
  returnToStartDirectory();
  EXPECT_EQ(platform::currentDirectory(platform::currentDrive()), start);
}

TEST_F(ProgramDirectoryTest, AStartDirectoryOnADrivesRootIsItsRoot) {
  // On a root the final backslash is part of the name: without it, C: means the drive's current
  // directory, not its root.
  directories().startDirectory = "C:\\";
  returnToStartDirectory();
  EXPECT_EQ(platform::currentDirectory(platform::currentDrive()), "C:\\");
  (void)suite.enter();
}

TEST_F(ProgramDirectoryTest, ADirectoryThatCannotBeMadeCurrentEndsTheProgram) {
  struct Case {
    std::string directory;
    int exitCode;
  };
  const Case cases[] = {
      {suite.dos() + "\\GONE\\", platform::dosError::kPathNotFound},
      {"", platform::dosError::kPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    directories().startDirectory = c.directory;
    // EXPECT_EXIT runs the call in a child process, so the program can end there while the test
    // goes on; the exit code must be the DOS error itself.
    EXPECT_EXIT(returnToStartDirectory(), ::testing::ExitedWithCode(c.exitCode), "");
  }
}

TEST(DiskSpaceTest, EnoughSpaceShowsNoPrompt) {
  // Drive numbers start at 0 for A, so drive 2 gives C and the setting reads C=1024.
  const std::string drive(1, static_cast<char>('A' + platform::currentDrive()));
  for (const char* bytes : {"1024", "1000000"}) {
    SCOPED_TRACE(bytes);
    const test_support::ScopedSetting free("TALLIX_DISK_FREE", (drive + "=" + bytes).c_str());
    platform::screen().videoMode = 3;
    startDisplay(Program::logIn);
    // Copied after startDisplay, which clears the screen, so that a difference can come only from
    // the call under test.
    const platform::Screen before = platform::screen();
    EXPECT_EQ(waitForDiskSpace(), PromptOutcome::driveChosen);
    EXPECT_EQ(std::memcmp(platform::screen().cells, before.cells, sizeof before.cells), 0);
  }
}

}  // namespace
}  // namespace common
