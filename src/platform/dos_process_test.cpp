/*
 * Checks runProgram with real children: the errors for programs that cannot start, the result when
 * one ends, and what the child receives. The fixture maps B to /bin and C to a temporary
 * directory, so system programs and scripts written by the tests both have DOS paths.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/test_support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
constexpr int kC = 2;

class RunProgramTest : public test_support::TempDirectoryTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(makeBase("dos-run"));
    fs::create_directories(base + "/Logs");
    fs::create_directories(base + "/Work");
    set("TALLIX_DRIVES", "B=/bin;C=" + base);
    ASSERT_EQ(chdir((base + "/Work").c_str()), 0);
    detail::resetDosStateForTests();
  }
  // The permissions are set after the text is written, so a test can choose whether its script may
  // be executed.
  void script(const std::string& name, const std::string& text, fs::perms perms) {
    std::ofstream(base + "/Logs/" + name) << text;
    fs::permissions(base + "/Logs/" + name, perms);
  }
};

TEST_F(RunProgramTest, StartErrors) {
  script("plain", "#!/bin/sh\n", fs::perms::owner_read | fs::perms::owner_write);
  script("garbage", "not a program\n", fs::perms::owner_all);
  struct Case {
    const char* path;
    int error;
  };
  const Case cases[] = {
      {"C:\\LOGS\\LOG-OFF", dosError::kFileNotFound},
      {"C:\\NONE\\LOG-OFF", dosError::kPathNotFound},
      {"C:\\LOGS\\PLAIN", dosError::kAccessDenied},    // no execute permission
      {"C:\\LOGS", dosError::kAccessDenied},           // a directory
      {"C:\\LOGS\\GARBAGE", dosError::kAccessDenied},  // no program format, and no shell tries
      {"Q:\\LOG-OFF", dosError::kInvalidDrive},
  };
  for (const Case& k : cases) EXPECT_EQ(runProgram(k.path, {}), k.error) << k.path;
}

// The result only tells whether the program could be started: false exits with 1, yet runProgram
// returns 0.
TEST_F(RunProgramTest, RunsAndWaitsWhateverTheExitCode) {
  EXPECT_EQ(runProgram("B:\\TRUE", {}), 0);
  EXPECT_EQ(runProgram("b:\\false", {}), 0);
}

TEST_F(RunProgramTest, ArgumentsReachTheChildUnchangedInTheCurrentDirectory) {
  script("log-off",
         "#!/bin/sh\n"
         "pwd > out.txt\n"
         "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> out.txt; done\n",
         fs::perms::owner_all);
  // C is the current drive, so this moves the process itself and the child inherits Work; that is
  // where its out.txt lands.
  ASSERT_EQ(changeDirectory("\\WORK"), 0);
  // Each argument would be split, expanded or run by a shell. One bracketed line for each shows
  // that they arrive whole.
  ASSERT_EQ(runProgram("\\logs\\LOG-OFF", {" ", "a b;rm -rf x", "$(echo no)", "*"}), 0);
  EXPECT_EQ(readFile(base + "/Work/out.txt"),
            base + "/Work\n[ ]\n[a b;rm -rf x]\n[$(echo no)]\n[*]\n");
  EXPECT_EQ(currentDrive(), kC);
}

}  // namespace
}  // namespace platform
