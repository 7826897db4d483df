#include "platform/file_copy.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/dos.h"
#include "platform/test_support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class FileCopyTest : public test_support::TempDirectoryTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(makeBase("file-copy"));
    fs::create_directories(base + "/Suite");
    fs::create_directories(base + "/Dest");
    set("TALLIX_DRIVES", "C=" + base);
    set("TALLIX_DISK_FREE", nullptr);
    ASSERT_EQ(chdir((base + "/Suite").c_str()), 0);
    detail::resetDosStateForTests();
  }
  void put(const std::string& path, const std::string& text) {
    std::ofstream(base + "/" + path, std::ios::binary) << text;
  }
  std::string get(const std::string& path) { return readFile(base + "/" + path); }
  std::set<std::string> namesIn(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(base + "/" + dir))
      names.insert(e.path().filename().string());
    return names;
  }
  mode_t modeOf(const std::string& path) {
    struct stat st;
    return ::stat((base + "/" + path).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }
};

TEST_F(FileCopyTest, BytesModeAndTheHostSpellingReplacingWhatWasThere) {
  std::string program(200000, '\0');
  for (size_t i = 0; i < program.size(); ++i) program[i] = static_cast<char>(i * 7 % 251);
  put("Suite/log-in", program);
  ASSERT_EQ(::chmod((base + "/Suite/log-in").c_str(), 0750), 0);
  put("Suite/Notes.txt", "new notes\r\n");
  ASSERT_EQ(::chmod((base + "/Suite/Notes.txt").c_str(), 0644), 0);
  put("Dest/NOTES.TXT", "old notes, longer than the new ones\r\n");
  ASSERT_EQ(::chmod((base + "/Dest/NOTES.TXT").c_str(), 0600), 0);

  EXPECT_EQ(copyFileInto("LOG-IN", "C:\\DEST"), 0);
  EXPECT_EQ(copyFileInto("C:\\SUITE\\NOTES.TXT", "c:\\dest"), 0);
  EXPECT_EQ(get("Dest/log-in"), program);
  EXPECT_EQ(modeOf("Dest/log-in"), 0750u);
  // The file that differs only in case is the one replaced: one name, the
  // new bytes, the source's mode.
  EXPECT_EQ(namesIn("Dest"), (std::set<std::string>{"log-in", "NOTES.TXT"}));
  EXPECT_EQ(get("Dest/NOTES.TXT"), "new notes\r\n");
  EXPECT_EQ(modeOf("Dest/NOTES.TXT"), 0644u);
  EXPECT_EQ(get("Suite/log-in"), program);
}

TEST_F(FileCopyTest, TheEntryInTheDirectoryIsReplacedNotWhatALinkNames) {
  put("Suite/LOG-IN", "new program");
  put("Suite/LOGS.CNF", "new settings");
  put("Other", "elsewhere");
  fs::create_symlink(base + "/Other", base + "/Dest/LOG-IN");
  put("Dest/LOGS.CNF", "old settings");
  ASSERT_EQ(::chmod((base + "/Dest/LOGS.CNF").c_str(), 0444), 0);

  EXPECT_EQ(copyFileInto("LOG-IN", "C:\\DEST"), 0);
  EXPECT_EQ(copyFileInto("LOGS.CNF", "C:\\DEST"), 0);
  EXPECT_FALSE(fs::is_symlink(base + "/Dest/LOG-IN"));
  EXPECT_EQ(get("Dest/LOG-IN"), "new program");
  EXPECT_EQ(get("Other"), "elsewhere");
  // A read-only copy from an earlier install is replaced all the same.
  EXPECT_EQ(get("Dest/LOGS.CNF"), "new settings");
  EXPECT_EQ(namesIn("Dest"), (std::set<std::string>{"LOG-IN", "LOGS.CNF"}));
}

TEST_F(FileCopyTest, AFailedCopyLeavesTheTargetAsItWasAndNothingBeside) {
  put("Dest/BROKEN", "the old copy");
  // Reading /proc/self/mem from its start fails for every reader, root too.
  fs::create_symlink("/proc/self/mem", base + "/Suite/BROKEN");
  put("Suite/BIG", std::string(100000, 'b'));
  put("Dest/BIG", "the old big");
  fs::create_directories(base + "/Dest/LOGS.CNF");
  ASSERT_EQ(::mkfifo((base + "/Dest/PIPE").c_str(), 0600), 0);
  put("Suite/PIPE", "p");
  put("Suite/LOGS.CNF", "c");
  const std::set<std::string> before = namesIn("Dest");

  EXPECT_EQ(copyFileInto("BROKEN", "C:\\DEST"), dosError::kReadError);
  EXPECT_EQ(copyFileInto("PIPE", "C:\\DEST"), dosError::kAccessDenied);
  EXPECT_EQ(copyFileInto("LOGS.CNF", "C:\\DEST"), dosError::kAccessDenied);
  EXPECT_EQ(copyFileInto("NONE", "C:\\DEST"), dosError::kFileNotFound);
  EXPECT_EQ(copyFileInto("BIG", "C:\\NONE"), dosError::kPathNotFound);
  EXPECT_EQ(copyFileInto("BIG", "Q:\\"), dosError::kInvalidDrive);
  EXPECT_EQ(copyFileInto("NUL", "C:\\DEST"), dosError::kAccessDenied);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit small{20000, 20000};  // files end at 20000 bytes: a disk that fills up
    setrlimit(RLIMIT_FSIZE, &small);
    _exit(copyFileInto("BIG", "C:\\DEST"));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), dosError::kWriteError);

  EXPECT_EQ(namesIn("Dest"), before);
  EXPECT_EQ(get("Dest/BROKEN"), "the old copy");
  EXPECT_EQ(get("Dest/BIG"), "the old big");
  EXPECT_TRUE(fs::is_fifo(base + "/Dest/PIPE"));
  EXPECT_TRUE(fs::is_directory(base + "/Dest/LOGS.CNF"));
}

TEST_F(FileCopyTest, OneDirectoryUnderAnyOfItsNames) {
  fs::create_symlink(base + "/Suite", base + "/Alias");
  fs::create_directories(base + "/Other");
  set("TALLIX_DRIVES", "C=" + base + ";S=" + base + "/Suite");
  detail::resetDosStateForTests();
  EXPECT_TRUE(sameEntry("C:\\SUITE", "C:\\Suite"));
  EXPECT_TRUE(sameEntry("C:\\ALIAS", "C:\\SUITE"));
  EXPECT_TRUE(sameEntry("S:\\", "C:\\SUITE"));
  EXPECT_TRUE(sameEntry(".", "C:\\SUITE\\..\\SUITE"));
  EXPECT_FALSE(sameEntry("C:\\OTHER", "C:\\SUITE"));
  EXPECT_FALSE(sameEntry("C:\\NONE", "C:\\NONE"));
  EXPECT_FALSE(sameEntry("Q:\\", "Q:\\"));
}

TEST_F(FileCopyTest, PlainFilesOnly) {
  put("Suite/LOG-IN", "x");
  fs::create_symlink(base + "/Suite/LOG-IN", base + "/Suite/LINK");
  ASSERT_EQ(::mkfifo((base + "/Suite/PIPE").c_str(), 0600), 0);
  EXPECT_TRUE(plainFile("log-in"));
  EXPECT_TRUE(plainFile("C:\\SUITE\\LINK"));
  EXPECT_FALSE(plainFile("PIPE"));
  EXPECT_FALSE(plainFile("C:\\SUITE"));
  EXPECT_FALSE(plainFile("NONE"));
}

TEST_F(FileCopyTest, FreeSpaceOfTheDirectoryOrTheSettingForItsDrive) {
  EXPECT_GT(directoryFree("C:\\DEST"), 0);
  EXPECT_EQ(directoryFree("C:\\NONE"), -1);
  EXPECT_EQ(directoryFree("Q:\\"), -1);
  set("TALLIX_DISK_FREE", "C=4096");
  EXPECT_EQ(directoryFree("C:\\DEST"), 4096);
  set("TALLIX_DISK_FREE", "C=-1");
  EXPECT_EQ(directoryFree("C:\\DEST"), -1);
  set("TALLIX_DISK_FREE", "D=10");
  EXPECT_GT(directoryFree("C:\\DEST"), 4096);
}

}  // namespace
}  // namespace platform
