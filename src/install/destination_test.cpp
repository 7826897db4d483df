/*
 * Resolves paths as typed or given to their full DOS form, and joins them with file names, over a
 * temporary tree mapped to drives C: and D:. The fixture makes C:\WORK current first, because the
 * relative cases and the empty path resolve from there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "install/install.h"
#include "platform/test_support.h"

namespace install {
namespace {

class DestinationPath : public platform::test_support::TempDirectoryTest {
 protected:
  void SetUp() override {
    // A fatal failure inside makeBase returns from makeBase alone; the macro makes SetUp stop too,
    // before directories are made from an unset base.
    ASSERT_NO_FATAL_FAILURE(makeBase("install-path"));
    std::filesystem::create_directories(base + "/c/WORK");
    std::filesystem::create_directories(base + "/d/DATA");
    set("TALLIX_DRIVES", "C=" + base + "/c;D=" + base + "/d");
    ASSERT_EQ(chdir((base + "/c/WORK").c_str()), 0);
    platform::detail::resetDosStateForTests();
  }
};

TEST_F(DestinationPath, TakenInFullAndOnlyADriveRootKeepsItsBackslash) {
  const std::string longName(120, 'L');
  struct Case {
    std::string given, expected;
  };
  const Case cases[] = {
      {"C:\\TALLIX", "C:\\TALLIX"},
      {"C:\\TALLIX\\", "C:\\TALLIX"},
      {"c:\\tallix", "C:\\TALLIX"},
      {"C:\\", "C:\\"},
      {"d:\\", "D:\\"},
      {"\\", "C:\\"},
      {"LOG", "C:\\WORK\\LOG"},  // three characters, and still a directory
      {"LOG\\", "C:\\WORK\\LOG"},
      {"..\\LOGS", "C:\\LOGS"},
      {"", "C:\\WORK"},
      {"  C:\\TALLIX  ", "C:\\TALLIX"},
      {"D:", "D:\\"},
      {"D:SUB", "D:\\SUB"},
      {"C:\\" + longName + "\\" + longName, "C:\\" + longName + "\\" + longName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(normalisePath(c.given), c.expected);
  }
}

TEST_F(DestinationPath, JoinedWithOneBackslash) {
  EXPECT_EQ(joinPath("C:\\", "LOG-IN"), "C:\\LOG-IN");
  EXPECT_EQ(joinPath("C:\\TALLIX", "LOG-IN"), "C:\\TALLIX\\LOG-IN");
  EXPECT_EQ(joinPath("C:\\LOG", "LOGS.CNF"), "C:\\LOG\\LOGS.CNF");
}

}  // namespace
}  // namespace install
