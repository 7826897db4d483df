/*
 * Checks copying, listing, removal, path identity and free space on a real temporary tree, then
 * looks at the disk through plain host calls, so that the result is not judged by the code under
 * test. The fixture maps drive C to that tree with Suite and Dest below it; tests fill it with
 * put, call with DOS paths, and read back with get, namesIn and modeOf. Directories are DOS paths,
 * so SUITE finds Suite, but entry names must match the host's spelling exactly. A change of
 * TALLIX_DRIVES is followed by a reset of the DOS state.
 */
#include "platform/file_copy.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/test_support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class FileCopyTest : public test_support::TempDirectoryTest {
 protected:
  // The tree must exist before the drive map names it and before chdir enters it. The reset comes
  // last, so that it follows both the new drive map and the new working directory.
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
  // Hidden names are listed too, so a temporary file left beside a target makes the set differ.
  std::set<std::string> namesIn(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(base + "/" + dir))
      names.insert(e.path().filename().string());
    return names;
  }
  // The mask keeps the set-id and sticky bits, so that a copy which carried them over is seen. A
  // file that is missing gives 0.
  mode_t modeOf(const std::string& path) {
    struct stat st;
    return ::stat((base + "/" + path).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }
};

TEST_F(FileCopyTest, BytesAndModeUnderTheNameGiven) {
  std::string program(3000000, '\0');
  // The pattern repeats after 251 bytes, which divides no power of two: a 65536-byte block starts
  // 25 steps further on than the one before, so lost or swapped blocks show.
  for (size_t i = 0; i < program.size(); ++i) program[i] = static_cast<char>(i * 7 % 251);
  put("Suite/log-in", program);
  ASSERT_EQ(::chmod((base + "/Suite/log-in").c_str(), 06777), 0);
  put("Suite/Notes.txt", "new notes\r\n");
  ASSERT_EQ(::chmod((base + "/Suite/Notes.txt").c_str(), 0644), 0);
  // The old text is longer, so writing over it without cutting it off would leave a tail.
  put("Dest/NOTES.TXT", "old notes, longer than the new ones\r\n");

  // The umask belongs to the whole process and is put back after both copies. With 027, 06777
  // loses its set-id bits and becomes 0750, and 0644 becomes 0640.
  const mode_t before = ::umask(027);
  std::vector<long long> told;
  EXPECT_EQ(copyFileInto("C:\\SUITE", "log-in", "C:\\DEST", "log-in",
                         [&told](long long copied) { told.push_back(copied); }),
            0);
  EXPECT_EQ(copyFileInto("c:\\suite", "Notes.txt", "c:\\dest", "NOTES.TXT"), 0);
  ::umask(before);
  EXPECT_EQ(get("Dest/log-in"), program);
  // As cp makes a new file: less the umask, and no set-id or sticky bits.
  EXPECT_EQ(modeOf("Dest/log-in"), 0750u);
  EXPECT_EQ(modeOf("Dest/NOTES.TXT"), 0640u);
  EXPECT_EQ(get("Dest/NOTES.TXT"), "new notes\r\n");
  EXPECT_EQ(namesIn("Dest"), (std::set<std::string>{"log-in", "NOTES.TXT"}));
  // Told as the bytes went, ending with all of them.
  ASSERT_GE(told.size(), 2u);
  EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
  EXPECT_EQ(told.back(), static_cast<long long>(program.size()));
  EXPECT_EQ(get("Suite/log-in"), program);
}

TEST_F(FileCopyTest, ThePaceSettingSlowsTheCopyDown) {
  put("Suite/BIG", std::string(60000, 'b'));
  set("TALLIX_COPY_PACE", "100000");
  const auto start = std::chrono::steady_clock::now();
  int calls = 0;
  EXPECT_EQ(copyFileInto("C:\\SUITE", "BIG", "C:\\DEST", "BIG", [&calls](long long) { ++calls; }),
            0);
  // 60000 bytes at 100000 a second take 600 ms; the bound leaves 50 ms of slack.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(550));
  // One long wait would pass the time check as well; several calls show that the copy goes in
  // pieces.
  EXPECT_GE(calls, 4);
  set("TALLIX_COPY_PACE", nullptr);
  EXPECT_EQ(get("Dest/BIG"), std::string(60000, 'b'));
}

TEST_F(FileCopyTest, TheEntryInTheDirectoryIsReplacedNotWhatALinkNames) {
  put("Suite/LOG-IN", "new program");
  put("Suite/LOGS.CNF", "new settings");
  put("Other", "elsewhere");
  // Opening the target for writing would follow this link, change Other and leave the link in
  // place. A rename replaces the link itself.
  fs::create_symlink(base + "/Other", base + "/Dest/LOG-IN");
  put("Dest/LOGS.CNF", "old settings");
  // Renaming over a file needs write permission on the directory, not on the file, so mode 0444
  // does not stop it.
  ASSERT_EQ(::chmod((base + "/Dest/LOGS.CNF").c_str(), 0444), 0);

  EXPECT_EQ(copyFileInto("C:\\SUITE", "LOG-IN", "C:\\DEST", "LOG-IN"), 0);
  EXPECT_EQ(copyFileInto("C:\\SUITE", "LOGS.CNF", "C:\\DEST", "LOGS.CNF"), 0);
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
  // Nothing opens the other end of either FIFO, so a blocking open in the copy would hang the
  // test.
  ASSERT_EQ(::mkfifo((base + "/Dest/PIPE").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((base + "/Suite/FIFO").c_str(), 0600), 0);
  put("Suite/PIPE", "p");
  put("Suite/LOGS.CNF", "c");
  // Taken once all the entries are made, so that one comparison at the end covers every failed
  // copy.
  const std::set<std::string> before = namesIn("Dest");

  const std::string suite = "C:\\SUITE", dest = "C:\\DEST";
  EXPECT_EQ(copyFileInto(suite, "BROKEN", dest, "BROKEN"), dosError::kReadError);
  EXPECT_EQ(copyFileInto(suite, "PIPE", dest, "PIPE"), dosError::kAccessDenied);
  EXPECT_EQ(copyFileInto(suite, "FIFO", dest, "FIFO"), dosError::kAccessDenied);
  EXPECT_EQ(copyFileInto(suite, "LOGS.CNF", dest, "LOGS.CNF"), dosError::kAccessDenied);
  EXPECT_EQ(copyFileInto(suite, "NONE", dest, "NONE"), dosError::kFileNotFound);
  // Suite holds BIG, but a file name is not matched without regard to case as the directory is.
  EXPECT_EQ(copyFileInto(suite, "big", dest, "big"), dosError::kFileNotFound);
  EXPECT_EQ(copyFileInto(suite, "BIG", "C:\\NONE", "BIG"), dosError::kPathNotFound);
  EXPECT_EQ(copyFileInto(suite, "BIG", "Q:\\", "BIG"), dosError::kInvalidDrive);
  // The file size limit holds for a whole process, and a lowered hard limit cannot be raised again
  // without privilege, so a child takes it.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal kills the process at the limit; ignored, it lets write fail with an
    // error the copy can report.
    signal(SIGXFSZ, SIG_IGN);
    rlimit small{20000, 20000};  // files end at 20000 bytes: a disk that fills up
    setrlimit(RLIMIT_FSIZE, &small);
    // The DOS error travels as the exit status, which holds 8 bits. _exit skips the exit handlers
    // and buffered output inherited from the test runner.
    _exit(copyFileInto(suite, "BIG", dest, "BIG"));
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
  // The working directory is Suite, set by the fixture.
  EXPECT_TRUE(sameEntry(".", "C:\\SUITE\\..\\SUITE"));
  EXPECT_FALSE(sameEntry("C:\\OTHER", "C:\\SUITE"));
  // Equal spelling is not enough: the entry must exist to be the same as anything.
  EXPECT_FALSE(sameEntry("C:\\NONE", "C:\\NONE"));
  EXPECT_FALSE(sameEntry("Q:\\", "Q:\\"));
}

TEST_F(FileCopyTest, AListingNamesEveryEntryByItsHostNameAndKind) {
  using Kind = DirectoryEntry::Kind;
  put("Suite/log-in", "xyz");
  put("Suite/LOG-IN", "x");
  fs::create_directories(base + "/Suite/SUB");
  fs::create_symlink(base + "/Suite/log-in", base + "/Suite/LINK");
  fs::create_symlink(base + "/Suite/SUB", base + "/Suite/DIRLINK");
  fs::create_symlink(base + "/Suite/GONE", base + "/Suite/DANGLING");
  ASSERT_EQ(::mkfifo((base + "/Suite/PIPE").c_str(), 0600), 0);
  std::vector<DirectoryEntry> entries;
  ASSERT_EQ(listDirectory("C:\\SUITE", entries), 0);
  std::vector<std::string> seen;
  // Each entry becomes one string, so that a mismatch prints readably and order, kind and size are
  // compared together.
  for (const DirectoryEntry& e : entries)
    seen.push_back(e.hostName + " " + std::to_string(static_cast<int>(e.kind)) + " " +
                   std::to_string(e.size));
  const auto line = [](const char* name, Kind kind, int size) {
    return std::string(name) + " " + std::to_string(static_cast<int>(kind)) + " " +
           std::to_string(size);
  };
  // Byte order puts capitals first, so SUB comes before log-in. LINK has the 3 bytes of the file
  // it names.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      line("DANGLING", Kind::danglingLink, 0),
                      line("DIRLINK", Kind::linkToDirectory, 0), line("LINK", Kind::file, 3),
                      line("LOG-IN", Kind::file, 1), line("PIPE", Kind::other, 0),
                      line("SUB", Kind::directory, 0), line("log-in", Kind::file, 3)}));
  EXPECT_EQ(listDirectory("C:\\NONE", entries), dosError::kPathNotFound);
  EXPECT_EQ(listDirectory("Q:\\", entries), dosError::kInvalidDrive);
  // The seven entries of the first listing are gone: a failed call does not leave old results
  // behind.
  EXPECT_TRUE(entries.empty());
}

TEST_F(FileCopyTest, OnlyAFileOrALinkIsRemoved) {
  put("Dest/LOG-IN", "old");
  fs::create_symlink(base + "/Dest/LOG-IN", base + "/Dest/LINK");
  fs::create_directories(base + "/Dest/SUB");
  EXPECT_EQ(removeFileIn("C:\\DEST", "log-in"), dosError::kFileNotFound);
  EXPECT_EQ(removeFileIn("C:\\DEST", "SUB"), dosError::kAccessDenied);
  // The link goes and the file it names stays, as the next line shows.
  EXPECT_EQ(removeFileIn("C:\\DEST", "LINK"), 0);
  EXPECT_EQ(namesIn("Dest"), (std::set<std::string>{"LOG-IN", "SUB"}));
  EXPECT_EQ(removeFileIn("C:\\DEST", "LOG-IN"), 0);
  EXPECT_EQ(namesIn("Dest"), (std::set<std::string>{"SUB"}));
}

TEST_F(FileCopyTest, FreeSpaceOfTheDirectoryOrTheSettingForItsDrive) {
  EXPECT_GT(directoryFree("C:\\DEST"), 0);
  EXPECT_EQ(directoryFree("C:\\NONE"), -1);
  EXPECT_EQ(directoryFree("Q:\\"), -1);
  set("TALLIX_DISK_FREE", "C=4096");
  EXPECT_EQ(directoryFree("C:\\DEST"), 4096);
  set("TALLIX_DISK_FREE", "C=-1");
  // A setting of -1 plays a drive whose space cannot be measured.
  EXPECT_EQ(directoryFree("C:\\DEST"), -1);
  set("TALLIX_DISK_FREE", "D=10");
  // The setting is for D only, so C is measured again; the test needs more than 4096 bytes free
  // there.
  EXPECT_GT(directoryFree("C:\\DEST"), 4096);
  EXPECT_GE(directoryBlockSize("C:\\DEST"), 512);
  EXPECT_EQ(directoryBlockSize("Q:\\"), 1);
}

}  // namespace
}  // namespace platform
