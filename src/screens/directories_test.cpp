#include "screens/directories.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/program.h"
#include "platform/screen.h"
#include "platform/test_directory.h"
#include "screens/frames.h"

namespace screens {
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
  const platform::test_directory::ScopedSetting drives("TALLIX_DRIVES", nullptr);
  platform::detail::resetDosStateForTests();
  EXPECT_EQ(validDrivesLine(), "Valid Drives:  C ");
  const PromptLines lines = fileNotFoundLines("logs.cnf");
  const PromptLines expected = {
      "logs.cnf File Not found.", "Please insert the correct disk", "Valid Drives:  C ",
      "Press RETURN to ACCEPT the disk drive on line 1", "Disk Drive : :"};
  EXPECT_EQ(lines, expected);
}

class ProgramDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(suite.enter("work"), 0); }
  platform::test_directory::TempSuiteDirectory suite;
};

TEST_F(ProgramDirectoryTest, EnterAndReturn) {
  const std::string start = platform::test_directory::upper(suite.dos()) + "\\WORK";
  enterProgramDirectory();
  EXPECT_EQ(directories().startDirectory, start + "\\");
  const std::string program = platform::programFilePath();
  const std::string programDirectory = program.substr(0, program.rfind('\\') + 1);
  EXPECT_EQ(directories().programDirectory, programDirectory);
  EXPECT_EQ(platform::currentDirectory(platform::currentDrive()) + "\\", programDirectory);
  EXPECT_EQ(platform::endProgram({3, platform::ScreenLeft::asDrawn, directories().startDirectory}),
            3);
  EXPECT_EQ(platform::currentDirectory(platform::currentDrive()), start);
}

TEST_F(ProgramDirectoryTest, AStartDirectoryOnADrivesRootIsItsRoot) {
  EXPECT_EQ(platform::endProgram({0, platform::ScreenLeft::asDrawn, "C:\\"}), 0);
  EXPECT_EQ(platform::currentDirectory(platform::currentDrive()), "C:\\");
  (void)suite.enter();
}

// The end call's one way out that is not the ending's: a fatal error, seen
// as the process's end.
TEST_F(ProgramDirectoryTest, ADirectoryThatCannotBeMadeCurrentEndsTheProgram) {
  struct Case {
    std::string directory;
    int exitCode;
  };
  const Case cases[] = {
      {suite.dos() + "\\GONE\\", platform::dosError::kPathNotFound},
      {"LOGS", platform::dosError::kPathNotFound},
      {"Q:\\", platform::dosError::kInvalidDrive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    EXPECT_EXIT((void)platform::endProgram({0, platform::ScreenLeft::asDrawn, c.directory}),
                ::testing::ExitedWithCode(c.exitCode), "");
  }
}

TEST(DiskSpaceTest, EnoughSpaceShowsNoPrompt) {
  const std::string drive(1, static_cast<char>('A' + platform::currentDrive()));
  for (const char* bytes : {"1024", "1000000"}) {
    SCOPED_TRACE(bytes);
    const platform::test_directory::ScopedSetting free("TALLIX_DISK_FREE",
                                                       (drive + "=" + bytes).c_str());
    platform::screen().videoMode = 3;
    startDisplay(Program::logIn);
    const platform::Screen before = platform::screen();
    EXPECT_EQ(waitForDiskSpace(), PromptOutcome::driveChosen);
    EXPECT_EQ(std::memcmp(platform::screen().cells, before.cells, sizeof before.cells), 0);
  }
}

// The drive prompt answers its caller in every program's form: "X" is the
// end of LOG-IN and LOG-OFF and TALLYSUM's giving up, ALT-L is LOG-IN's
// change of file, and a drive goes on to the path (LOG-IN, LOG-OFF). Run in
// this process: nothing in the prompt ends the program.
TEST(DrivePromptTest, GivesItsOutcomeBack) {
  struct Case {
    Program program;
    const char* keys;
    PromptOutcome outcome;
  };
  const Case cases[] = {
      {Program::logIn, "x", PromptOutcome::leave},
      {Program::logOff, "X", PromptOutcome::leave},
      {Program::tallySum, "x", PromptOutcome::exit},
      {Program::logIn, "{AltL}", PromptOutcome::changeFile},
      {Program::logOff, "{AltL}\n", PromptOutcome::driveChosen},  // no ALT-L there
      {Program::logIn, "\n\n", PromptOutcome::driveChosen},
      {Program::tallySum, "\n", PromptOutcome::driveChosen},
  };
  platform::test_directory::TempSuiteDirectory suite;
  ASSERT_EQ(suite.enter(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    platform::screen().videoMode = 3;
    startDisplay(c.program);
    const platform::test_support::ScriptedKeys keys(c.keys);
    EXPECT_EQ(askDriveAndPath(fileNotFoundLines("LOGS.TMP")), c.outcome);
  }
}

// After a change of file that loaded nothing, the prompt goes on in its
// frame with the path of the drive it showed; a typed path is made current
// and the program's directory keeps its meaning.
TEST(DrivePromptTest, ResumesAfterAChangeOfFile) {
  platform::test_directory::TempSuiteDirectory suite;
  ASSERT_EQ(suite.enter("logs"), 0);
  std::filesystem::create_directories(suite.host() / "other");
  platform::screen().videoMode = 3;
  startDisplay(Program::logIn);
  directories().programDirectory = "C:\\LOGS\\";
  const int drive = platform::currentDrive();
  const std::string base = suite.dos().substr(2);
  {
    const platform::test_support::ScriptedKeys keys("{AltL}");
    ASSERT_EQ(askDriveAndPath(fileNotFoundLines("LOGS.CNF")), PromptOutcome::changeFile);
  }
  const platform::test_support::ScriptedKeys keys(base + "\\OTHER\n");
  EXPECT_EQ(resumeDriveAndPath(drive), PromptOutcome::driveChosen);
  EXPECT_EQ(platform::test_directory::upper(platform::currentDirectory(drive)),
            platform::test_directory::upper(suite.dos()) + "\\OTHER");
  EXPECT_EQ(directories().programDirectory, "C:\\LOGS\\");
}

}  // namespace
}  // namespace screens
