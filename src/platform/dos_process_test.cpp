#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/dos.h"
#include "platform/dos_internal.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
constexpr int kC = 2;

class RunProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/dos-run-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    char real[PATH_MAX];
    ASSERT_NE(realpath(pattern, real), nullptr);
    base = real;
    ASSERT_NE(getcwd(real, sizeof real), nullptr);
    startCwd = real;
    fs::create_directories(base + "/Logs");
    fs::create_directories(base + "/Work");
    setenv("TALLIX_DRIVES", ("B=/bin;C=" + base).c_str(), 1);
    ASSERT_EQ(chdir((base + "/Work").c_str()), 0);
    detail::resetDosStateForTests();
  }
  void TearDown() override {
    (void)chdir(startCwd.c_str());
    unsetenv("TALLIX_DRIVES");
    detail::resetDosStateForTests();
    fs::remove_all(base);
  }
  void script(const std::string& name, const std::string& text, fs::perms perms) {
    std::ofstream(base + "/Logs/" + name) << text;
    fs::permissions(base + "/Logs/" + name, perms);
  }

  std::string base, startCwd;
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
  ASSERT_EQ(changeDirectory("\\WORK"), 0);
  ASSERT_EQ(runProgram("\\logs\\LOG-OFF", {" ", "a b;rm -rf x", "$(echo no)", "*"}), 0);
  std::ifstream in(base + "/Work/out.txt");
  std::stringstream all;
  all << in.rdbuf();
  EXPECT_EQ(all.str(), base + "/Work\n[ ]\n[a b;rm -rf x]\n[$(echo no)]\n[*]\n");
  EXPECT_EQ(currentDrive(), kC);
}

}  // namespace
}  // namespace platform
