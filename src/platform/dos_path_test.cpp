/*
 * Checks how DOS paths turn into host files: the drive map, lookup without regard to case,
 * expanded forms, current directories, searches, free space and names in code page 437. The
 * fixture lays out two drives in a temporary directory, points TALLIX_DRIVES at them and enters
 * C's Logs before it resets the DOS state, because the reset derives the current drive and
 * directory from the working directory. A test that changes TALLIX_DRIVES resets again before it
 * looks. The working directory belongs to the whole process, so within a test the later checks
 * depend on the moves made before them.
 */
#include <gtest/gtest.h>
#include <limits.h>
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
// Drives are numbered from A as 0, so a drive number also indexes the roots table of the drive map
// test.
constexpr int kA = 0, kC = 2, kD = 3, kE = 4;

// Each test gets its own directory with drives C and D below it.
class DosPathTest : public test_support::TempDirectoryTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(makeBase("dos-path"));
    c = base + "/c";
    d = base + "/d";
    fs::create_directories(c + "/Logs");
    fs::create_directories(d + "/Data");
    set("TALLIX_DRIVES", "C=" + c + ";D=" + d);
    set("TALLIX_DISK_FREE", nullptr);
    // From here a relative name on C means Logs: DATA.PRM is looked for as c/Logs/DATA.PRM.
    ASSERT_EQ(chdir((c + "/Logs").c_str()), 0);
    detail::resetDosStateForTests();
  }
  // Writes one byte, which is the size the search test expects to find.
  static void touch(const std::string& path) { std::ofstream(path) << "x"; }
  static std::string cwd() {
    char here[PATH_MAX];
    return getcwd(here, sizeof here) ? here : "";
  }

  std::string c, d;
};

TEST_F(DosPathTest, DriveMapFromTheSetting) {
  fs::create_directories(base + "/e");
  struct Case {
    std::string setting;
    std::string roots[5];  // A to E; empty = unmapped
  };
  // The first case keeps only C and E: empty parts, a word without "=", a letter without a path
  // and a digit as the drive are all passed over. The second shows that blanks around letter and
  // path are ignored and a closing slash is dropped. With no usable part at all, C becomes the
  // host's root.
  const Case cases[] = {
      {"c=" + c + ";;bad;D=;E=" + base + "/e;1=/z;F", {"", "", c, "", base + "/e"}},
      {" b=" + d + " ; C=" + c + "/;D = " + d, {"", d, c, "", ""}},
      {"C=" + c + ";C=" + d, {"", "", d, "", ""}},  // the last one holds
      {"nothing usable", {"", "", "/", "", ""}},
  };
  for (const Case& k : cases) {
    setenv("TALLIX_DRIVES", k.setting.c_str(), 1);
    detail::resetDosStateForTests();
    for (int drive = kA; drive <= kE; ++drive) {
      EXPECT_EQ(detail::driveRoot(drive), k.roots[drive]) << k.setting << " drive " << drive;
      EXPECT_EQ(driveMapped(drive), !k.roots[drive].empty()) << k.setting << " drive " << drive;
    }
  }
  // No setting gives the same map as an unusable one: C at the host's root and no other drive.
  unsetenv("TALLIX_DRIVES");
  detail::resetDosStateForTests();
  EXPECT_EQ(detail::driveRoot(kC), "/");
  EXPECT_FALSE(driveMapped(kD));
}

// The reset turns the host's working directory into a drive and a DOS directory: d/Data/sub Dir
// becomes D:\DATA\SUB DIR, while C, which does not hold it, starts at its root.
TEST_F(DosPathTest, StartsOnTheDriveThatHoldsTheWorkingDirectory) {
  fs::create_directories(d + "/Data/sub Dir");
  ASSERT_EQ(chdir((d + "/Data/sub Dir").c_str()), 0);
  detail::resetDosStateForTests();
  EXPECT_EQ(currentDrive(), kD);
  EXPECT_EQ(currentDirectory(kD), "D:\\DATA\\SUB DIR");
  EXPECT_EQ(currentDirectory(kC), "C:\\");

  // The longest root wins when one drive lies inside another.
  setenv("TALLIX_DRIVES", ("C=" + base + ";D=" + d).c_str(), 1);
  detail::resetDosStateForTests();
  EXPECT_EQ(currentDrive(), kD);
  EXPECT_EQ(currentDirectory(kD), "D:\\DATA\\SUB DIR");

  // Outside every drive: the first mapped drive at its root, made current.
  ASSERT_EQ(chdir("/"), 0);
  // First means by letter, not by place in the setting: E is listed before D, yet D is chosen. The
  // process is moved too, so that cwd() and the DOS directory agree.
  setenv("TALLIX_DRIVES", ("E=" + c + ";D=" + d).c_str(), 1);
  detail::resetDosStateForTests();
  EXPECT_EQ(currentDrive(), kD);
  EXPECT_EQ(currentDirectory(kD), "D:\\");
  EXPECT_EQ(cwd(), d);
}

// Three names that differ only in case show the order of choice. For aB.TXT none matches exactly,
// and AB.TXT sorts before Ab.txt and ab.txt because capitals have the lower byte values.
TEST_F(DosPathTest, NamesAreFoundWithoutRegardToCase) {
  touch(c + "/Logs/Data.Prm");
  touch(c + "/Logs/ab.txt");
  touch(c + "/Logs/AB.TXT");
  touch(c + "/Logs/Ab.txt");
  struct Case {
    const char* dos;
    std::string host;
  };
  const Case cases[] = {
      {"C:\\LOGS\\DATA.PRM", c + "/Logs/Data.Prm"},
      {"c:\\logs\\data.prm", c + "/Logs/Data.Prm"},
      {"DATA.PRM", c + "/Logs/Data.Prm"},
      {"c:/LOGS/Data.prm", c + "/Logs/Data.Prm"},
      {"\\logs\\New.Txt", c + "/Logs/New.Txt"},     // a new name as given
      {"\\NoDir\\New\\f.x", c + "/NoDir/New/f.x"},  // new all the way
      {"ab.txt", c + "/Logs/ab.txt"},               // exact first
      {"Ab.txt", c + "/Logs/Ab.txt"},
      {"aB.TXT", c + "/Logs/AB.TXT"},  // else the first in byte order
      {"D:DATA", d + "/Data"},
      {"C:\\LOGS.\\data.prm.", c + "/Logs/Data.Prm"},  // closing dots dropped
      {"C:\\", c},
  };
  for (const Case& k : cases) {
    std::string host;
    EXPECT_EQ(detail::hostPath(k.dos, host), 0) << k.dos;
    EXPECT_EQ(host, k.host) << k.dos;
  }
  // The text put in beforehand proves that a failed lookup empties the result instead of leaving
  // an old path in it.
  std::string host = "unchanged";
  EXPECT_EQ(detail::hostPath("Q:\\X", host), dosError::kInvalidDrive);
  EXPECT_EQ(host, "");
}

TEST_F(DosPathTest, NeverAboveTheDriveRoot) {
  std::string host;
  // A ".." at the root is dropped, so the rest of the path is still applied, but below c.
  ASSERT_EQ(detail::hostPath("C:\\..\\..\\..\\etc\\passwd", host), 0);
  EXPECT_EQ(host, c + "/etc/passwd");
  // From C:\LOGS the first ".." uses up LOGS and the other three have nothing left to remove,
  // which leaves c/etc.
  ASSERT_EQ(detail::hostPath("..\\..\\..\\..\\etc", host), 0);
  EXPECT_EQ(host, c + "/etc");
  EXPECT_FALSE(fileExists("..\\..\\..\\..\\etc\\passwd"));
  ASSERT_EQ(changeDirectory("\\"), 0);
  // Going up from the root succeeds and stays there; it is not an error.
  EXPECT_EQ(changeDirectory(".."), 0);
  EXPECT_EQ(currentDirectory(kC), "C:\\");
  EXPECT_EQ(cwd(), c);
}

TEST_F(DosPathTest, ExpandedForms) {
  // This gives D a directory of its own while C stays current, which is why D:x expands to
  // D:\DATA\X below and file.txt to C:\LOGS\FILE.TXT.
  ASSERT_EQ(changeDirectory("D:\\data"), 0);
  struct Case {
    const char* path;
    const char* full;
  };
  // An empty path ends in a backslash, but a bare "C:" does not. Dot parts are worked out from
  // left to right: in d:\a\.\b\..\c the ".." takes away b, which leaves D:\A\C. Nothing has to
  // exist, not even the drive.
  const Case cases[] = {
      {"", "C:\\LOGS\\"},
      {"C:", "C:\\LOGS"},
      {"file.txt", "C:\\LOGS\\FILE.TXT"},
      {"..\\a", "C:\\A"},
      {"..", "C:\\"},
      {"\\x\\", "C:\\X"},
      {"D:x", "D:\\DATA\\X"},
      {"d:\\a\\.\\b\\..\\c", "D:\\A\\C"},
      {"d:\\..\\..", "D:\\"},
      {"logs1.bat", "C:\\LOGS\\LOGS1.BAT"},
      {"file.", "C:\\LOGS\\FILE"},
      {"e:\\z", "E:\\Z"},  // unmapped: from its root
  };
  for (const Case& k : cases) EXPECT_EQ(expandPath(k.path), k.full) << k.path;
  // At the root the directory already ends in a backslash, so the empty path must not add a second
  // one.
  ASSERT_EQ(changeDirectory("\\"), 0);
  EXPECT_EQ(expandPath(""), "C:\\");
}

TEST_F(DosPathTest, EachDriveKeepsItsOwnDirectory) {
  EXPECT_EQ(currentDrive(), kC);
  EXPECT_EQ(currentDirectory(kC), "C:\\LOGS");
  ASSERT_EQ(changeDirectory("D:\\DATA"), 0);
  EXPECT_EQ(currentDrive(), kC);
  EXPECT_EQ(cwd(), c + "/Logs");  // another drive's directory moves nothing

  // Selecting a drive is what moves the process, to the directory that drive remembered from the
  // earlier changeDirectory.
  ASSERT_EQ(selectDrive(kD), 0);
  EXPECT_EQ(currentDirectory(kD), "D:\\DATA");
  EXPECT_EQ(cwd(), d + "/Data");  // children start here, in the host's spelling
  EXPECT_EQ(expandPath("x"), "D:\\DATA\\X");
  ASSERT_EQ(selectDrive(kC), 0);
  EXPECT_EQ(currentDirectory(kC), "C:\\LOGS");
  EXPECT_EQ(cwd(), c + "/Logs");

  // A plain file, to show that changing into it gives the same error as a missing directory.
  touch(c + "/Logs/plain");
  struct Case {
    const char* path;
    int error;
  };
  const Case refused[] = {
      {"Q:\\", dosError::kInvalidDrive},  {"\\missing", dosError::kPathNotFound},
      {"plain", dosError::kPathNotFound}, {"\\missing\\deeper", dosError::kPathNotFound},
      {"", dosError::kPathNotFound},
  };
  for (const Case& k : refused) EXPECT_EQ(changeDirectory(k.path), k.error) << k.path;
  // None of the refused changes may leave a trace, and neither may the refused drive after them.
  EXPECT_EQ(currentDirectory(kC), "C:\\LOGS");
  EXPECT_EQ(selectDrive(kE), dosError::kInvalidDrive);
  EXPECT_EQ(currentDrive(), kC);
}

TEST_F(DosPathTest, MakeDirectory) {
  // A new directory keeps the case it was typed in; later lookups find it in any case and cwd()
  // shows the stored spelling.
  EXPECT_EQ(makeDirectory("New Dir"), 0);
  EXPECT_TRUE(fs::is_directory(c + "/Logs/New Dir"));
  EXPECT_EQ(makeDirectory("NEW DIR"), dosError::kAccessDenied);  // exists, in another case
  // Only the last part is created; a missing parent is an error.
  EXPECT_EQ(makeDirectory("\\none\\sub"), dosError::kPathNotFound);
  EXPECT_EQ(makeDirectory("Q:\\sub"), dosError::kInvalidDrive);
  EXPECT_EQ(changeDirectory("new dir"), 0);
  EXPECT_EQ(cwd(), c + "/Logs/New Dir");
}

TEST_F(DosPathTest, FindFirstAndNext) {
  for (const char* name : {"b.txt", "A.TXT", "c.prm", "Logs.PRM", "README", "x.prm.bak"})
    touch(c + "/Logs/" + name);
  // Its name fits *.PRM like the files do, so only the directories flag decides whether it is
  // listed.
  fs::create_directories(c + "/Logs/Sub.prm");
  struct Case {
    const char* pattern;
    bool directories;
    std::vector<std::string> names;
  };
  // The order is part of the check. It follows the upper-case names: b.txt comes before Logs.PRM,
  // although plain byte order of the host names would put the capital L first. "*.*" also takes
  // README, which has no dot, and *.PRM must match to the end, so x.prm.bak stays out.
  const Case cases[] = {
      {"*.PRM", false, {"C.PRM", "LOGS.PRM"}},
      {"C:*.prm", false, {"C.PRM", "LOGS.PRM"}},
      {"c:\\logs\\*.prm", true, {"C.PRM", "LOGS.PRM", "SUB.PRM"}},
      {"?.txt", false, {"A.TXT", "B.TXT"}},
      {"*.*", false, {"A.TXT", "B.TXT", "C.PRM", "LOGS.PRM", "README", "X.PRM.BAK"}},
      {"*.*",
       true,
       {".", "..", "A.TXT", "B.TXT", "C.PRM", "LOGS.PRM", "README", "SUB.PRM", "X.PRM.BAK"}},
      {"readme", false, {"README"}},
      {"\\*.*", true, {"LOGS"}},  // a root has no "." and ".."
      {"*.dif", false, {}},
  };
  for (const Case& k : cases) {
    FileSearch search;
    FoundFile found;
    std::vector<std::string> names;
    // A pattern without a match ends here at once, with the same error that findNext gives after
    // the last name.
    int error = findFirst(k.pattern, k.directories, search, found);
    while (error == 0) {
      names.push_back(found.name);
      error = findNext(search, found);
    }
    EXPECT_EQ(error, dosError::kNoMoreFiles) << k.pattern;
    EXPECT_EQ(names, k.names) << k.pattern;
  }
  FileSearch search;
  FoundFile found;
  ASSERT_EQ(findFirst("LOGS.PRM", false, search, found), 0);
  EXPECT_EQ(found.size, 1);
  EXPECT_FALSE(found.directory);
  EXPECT_EQ(findFirst("\\none\\*.*", true, search, found), dosError::kPathNotFound);
  EXPECT_EQ(findFirst("Q:*.*", true, search, found), dosError::kInvalidDrive);
  // The failed findFirst calls leave nothing to go on with, even though the same search had
  // succeeded before them.
  EXPECT_EQ(findNext(search, found), dosError::kNoMoreFiles);
}

TEST_F(DosPathTest, FreeSpace) {
  EXPECT_GT(diskFree(kC), 0);
  EXPECT_EQ(diskFree(kE), -1);
  EXPECT_EQ(diskFree(-1), -1);
  // No reset follows, so the setting has to be read anew by each diskFree call. The -1 for D is
  // handed on as given; it does not fall back to the host's figure.
  setenv("TALLIX_DISK_FREE", "C=512;d=-1;E=99", 1);
  EXPECT_EQ(diskFree(kC), 512);
  EXPECT_EQ(diskFree(kD), -1);
  EXPECT_EQ(diskFree(kE), -1);  // still unmapped
  setenv("TALLIX_DISK_FREE", "C=1024", 1);
  EXPECT_EQ(diskFree(kC), 1024);
  // D is no longer named in the setting, so its figure comes from the host again.
  EXPECT_GT(diskFree(kD), 0);
}

// The test program is unit_tests; the drive with the longer root names it.
TEST_F(DosPathTest, ProgramFileInDosForm) {
  char exe[PATH_MAX];
  ASSERT_NE(realpath("/proc/self/exe", exe), nullptr);
  // C is mapped to the parent of this folder and D to the folder itself, so both hold the program
  // and the longer root, D, has to win.
  const fs::path folder = fs::path(exe).parent_path();
  setenv("TALLIX_DRIVES", ("C=" + folder.parent_path().string() + ";D=" + folder.string()).c_str(),
         1);
  detail::resetDosStateForTests();
  EXPECT_EQ(programFilePath(), "D:\\UNIT_TESTS");
  setenv("TALLIX_DRIVES", ("C=" + c).c_str(), 1);
  detail::resetDosStateForTests();
  EXPECT_EQ(programFilePath(), "");  // the caller reports it
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// One name, typed (code page 437) or found in a directory (UTF-8 on the
// host), reaches one file; the listing shows it in code page 437, and a new
// directory is made in UTF-8.
TEST_F(DosPathTest, NamesInCodePage437ReachTheirUtf8Files) {
  touch(c + "/Logs/caf\xC3\xA9.prm");
  // The literal is split because b and e are hex digits: written in one piece, the escape would
  // run on into the name.
  fs::create_directories(c +
                         "/\xC3\x9C"
                         "ber2");
  std::string host;
  // The typed bytes 82 and 90 are the two cases of one letter in code page 437, so all three
  // spellings must reach the file whose name holds C3 A9.
  for (const char* typed : {"caf\x82.prm", "CAF\x90.PRM", "Caf\x82.Prm"}) {
    SCOPED_TRACE(typed);
    EXPECT_EQ(detail::hostPath(typed, host), 0);
    EXPECT_EQ(host, c + "/Logs/caf\xC3\xA9.prm");
    EXPECT_TRUE(fileExists(typed));
  }
  FileSearch search;
  FoundFile found;
  ASSERT_EQ(findFirst("*.PRM", false, search, found), 0);
  EXPECT_EQ(found.name, "CAF\x90.PRM");
  // The pattern is matched without regard to case beyond ASCII too: 82 in the pattern finds the
  // name listed with 90.
  ASSERT_EQ(findFirst("CAF\x82.*", false, search, found), 0);
  EXPECT_EQ(found.name, "CAF\x90.PRM");
  // The directory by its lower and its upper case, and its DOS form.
  for (const char* typed : {"\\\x9A"
                            "ber2",
                            "\\\x81"
                            "BER2"}) {
    SCOPED_TRACE(typed);
    ASSERT_EQ(changeDirectory(typed), 0);
    EXPECT_EQ(currentDirectory(kC),
              "C:\\\x9A"
              "BER2");
    EXPECT_EQ(cwd(), c + "/\xC3\x9C"
                         "ber2");
  }
  ASSERT_EQ(makeDirectory("\\\x99l"), 0);  // Öl
  EXPECT_TRUE(fs::is_directory(c + "/\xC3\x96l"));
  // A name that is no UTF-8 is reached as it is and listed with a stand-in.
  touch(c + "/Logs/old\xE9.prm");
  // The full path is needed because the loop above moved C's directory away from Logs. The listed
  // name has the byte 1A before the odd byte E9, and that form has to lead back to the file.
  ASSERT_EQ(findFirst("C:\\LOGS\\OLD*", false, search, found), 0);
  EXPECT_EQ(found.name, "OLD\x1A\xE9.PRM");
  EXPECT_EQ(detail::hostPath("C:\\LOGS\\" + found.name, host), 0);
  EXPECT_EQ(host, c + "/Logs/old\xE9.prm");
}

}  // namespace
}  // namespace platform
