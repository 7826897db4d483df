#include "platform/report_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/crash_image.h"
#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/test_support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class OutputFileTest : public test_support::TempDirectoryTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(makeBase("output-file")); }
  std::string at(const std::string& name) const { return base + "/" + name; }
  void put(const std::string& name, const std::string& text) {
    std::ofstream(at(name), std::ios::binary) << text;
  }
  int written(OutputFile& file, const std::string& text) {
    if (int error = file.write(text.data(), text.size())) return error;
    return file.commit();
  }
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (const auto& e : fs::directory_iterator(base)) all.push_back(e.path().filename());
    std::sort(all.begin(), all.end());
    return all;
  }
};

// The two forms: a file the user named is reached through a link, the
// suite's own file replaces whatever entry has its name.
TEST_F(OutputFileTest, ANamedFileFollowsALinkASuiteFileReplacesIt) {
  put("OUTSIDE", "keep");
  fs::create_symlink(at("OUTSIDE"), at("named"));
  fs::create_symlink(at("OUTSIDE"), at("suite"));
  OutputFile file;
  ASSERT_EQ(file.createHost(at("named")), 0);
  ASSERT_EQ(written(file, "through"), 0);
  EXPECT_TRUE(fs::is_symlink(at("named")));
  EXPECT_EQ(readFile(at("OUTSIDE")), "through");
  ASSERT_EQ(file.createSuiteHost(at("suite")), 0);
  ASSERT_EQ(written(file, "own"), 0);
  EXPECT_FALSE(fs::is_symlink(at("suite")));
  EXPECT_EQ(readFile(at("suite")), "own");
  EXPECT_EQ(readFile(at("OUTSIDE")), "through");
  // A FIFO: written directly when the user names it (here nobody reads it,
  // so it is refused at once), replaced when it has a suite file's name.
  ASSERT_EQ(mkfifo(at("fifo").c_str(), 0600), 0);
  EXPECT_EQ(file.createHost(at("fifo")), dosError::kDriveNotReady);
  ASSERT_EQ(file.createSuiteHost(at("fifo")), 0);
  ASSERT_EQ(written(file, "plain"), 0);
  EXPECT_TRUE(fs::is_regular_file(at("fifo")));
  // A device the user names is written, never replaced; a directory is no target.
  ASSERT_EQ(file.createHost("/dev/null"), 0);
  ASSERT_EQ(written(file, "gone"), 0);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  fs::create_directory(at("dir"));
  EXPECT_EQ(file.createHost(at("dir")), dosError::kAccessDenied);
  EXPECT_EQ(file.createSuiteHost(at("dir")), dosError::kAccessDenied);
  EXPECT_EQ(names(), (std::vector<std::string>{"OUTSIDE", "dir", "fifo", "named", "suite"}));
}

// The work file's name fits the system's limit whatever the target's; a
// target name beyond the limit is too long, not "path not found".
TEST_F(OutputFileTest, WorkFileNamesFitTheSystemsLimit) {
  for (size_t length : {1, 200, 240, 241, 254, 255}) {
    SCOPED_TRACE(length);
    const std::string name(length, 'n');
    OutputFile file;
    ASSERT_EQ(file.createHost(at(name)), 0);
    EXPECT_TRUE(isWorkFileName(detail::baseNameOf(file.workPath())));
    EXPECT_LE(detail::baseNameOf(file.workPath()).size(), 255u);
    ASSERT_EQ(written(file, "x"), 0);
    EXPECT_EQ(readFile(at(name)), "x");
    fs::remove(at(name));
  }
  OutputFile file;
  EXPECT_EQ(file.createHost(at(std::string(256, 'n'))), dosError::kNameTooLong);
  EXPECT_TRUE(names().empty());
  // Shortened at a character's start, never inside a UTF-8 sequence.
  const std::string accented = std::string(239, 'a') + "\xC3\xA9z";
  EXPECT_EQ(workFileStem(accented, 255), std::string(239, 'a'));
  EXPECT_EQ(workFileStem("report.txt", 255), "report.txt");
  EXPECT_EQ(workFileStem(std::string(256, 'n'), 255), "");
}

// A work file is stale once nobody holds the lock its writer takes: the
// next write in that directory removes it, and only it.
TEST_F(OutputFileTest, OnlyStaleWorkFilesAreRemoved) {
  put(".REPORT.TXT.tallix-AbC123", "left by a kill -9");
  put(".other.tallix-XyZ789", "being written elsewhere");
  put(".notes.tallix-", "not a work file");
  const int held = ::open(at(".other.tallix-XyZ789").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  OutputFile file;
  ASSERT_EQ(file.createHost(at("new.txt")), 0);
  ASSERT_EQ(written(file, "x"), 0);
  ::close(held);
  EXPECT_EQ(names(),
            (std::vector<std::string>{".notes.tallix-", ".other.tallix-XyZ789", "new.txt"}));
}

// What is written is under the target's name only once committed; a
// discarded or abandoned one leaves the old file as it was and nothing else.
// A crash keeps only what was synced: committed, the file is there with
// its new bytes, whichever way it was made; before, the old one is, never a
// short or empty file.
TEST_F(OutputFileTest, ACommittedFileSurvivesACrashAndAnEarlierCrashKeepsTheOldOne) {
  struct Case {
    const char* how;
    bool existed;
  };
  const Case cases[] = {{"named", true},     {"named", false}, {"replaced", true},
                        {"replaced", false}, {"suite", true},  {"suite", false}};
  const std::string fresh(100000, 'n');
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.how) + (c.existed ? ", over an older file" : ", a new file"));
    fs::remove(at("report"));
    if (c.existed) put("report", "old report");
    test_support::CrashImage disk(base);
    OutputFile file;
    const std::string how = c.how;
    ASSERT_EQ(how == "named"      ? file.createHost(at("report"))
              : how == "replaced" ? file.replaceHost(at("report"), 0644)
                                  : file.createSuiteHost(at("report")),
              0);
    ASSERT_EQ(file.write(fresh.data(), fresh.size()), 0);
    EXPECT_EQ(disk.afterCrash(), (c.existed ? test_support::DirectoryImage{{"report", "old report"}}
                                            : test_support::DirectoryImage{}))
        << "written, not committed";
    ASSERT_EQ(file.commit(), 0);
    const std::vector<test_support::DirectoryImage> points = disk.crashPoints();
    EXPECT_TRUE(points.back() == (test_support::DirectoryImage{{"report", fresh}}))
        << "committed, a crash leaves " << test_support::CrashImage::summary(points.back());
    for (const test_support::DirectoryImage& image : points) {
      const std::string report = test_support::CrashImage::bytesOf(image, "report");
      if (image.count("report") == 0) {
        EXPECT_FALSE(c.existed) << "an older report was lost";
      } else {
        EXPECT_TRUE(report == fresh || (c.existed && report == "old report"))
            << "a crash left " << report.size() << " bytes";
      }
    }
  }
}

// The image itself: bytes count once synced, a name once its directory is.
TEST_F(OutputFileTest, ACrashImageKeepsOnlyWhatWasSynced) {
  put("kept", "before");
  put("gone", "removed later");
  test_support::CrashImage disk(base);
  put("new", "never synced");
  std::ofstream(at("kept"), std::ios::app) << " and after";
  fs::remove(at("gone"));
  EXPECT_EQ(disk.afterCrash(), (test_support::DirectoryImage{{"kept", "before"}}));
  const int fd = ::open(at("kept").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(detail::syncDescriptor(fd), 0);
  ::close(fd);
  EXPECT_EQ(disk.afterCrash(), (test_support::DirectoryImage{{"kept", "before and after"}}));
  ASSERT_EQ(detail::syncDirectory(base), 0);
  EXPECT_EQ(disk.afterCrash(),
            (test_support::DirectoryImage{{"kept", "before and after"}, {"new", ""}}))
      << "a new name synced without its bytes is an empty file";
}

TEST_F(OutputFileTest, AnUncommittedFileLeavesTheTargetAsItWas) {
  put("report.txt", "old");
  {
    OutputFile file;
    ASSERT_EQ(file.createHost(at("report.txt")), 0);
    ASSERT_EQ(file.write("new", 3), 0);
    EXPECT_EQ(readFile(at("report.txt")), "old");
  }
  EXPECT_EQ(names(), std::vector<std::string>{"report.txt"});
  EXPECT_EQ(readFile(at("report.txt")), "old");
}

}  // namespace
}  // namespace platform
