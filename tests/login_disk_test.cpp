// LOG-IN and a full disk: the alarm and the prompt before LOGS.TMP is read,
// the way out, another drive chosen there, and the drive prompt with more
// than one drive mapped.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "harness.h"

namespace {

namespace fs = harness::fs;
using harness::dialogRow;
using harness::filesIn;
using harness::padded;
using harness::RunResult;
using harness::ScreenShot;

// Each test here builds a harness::Suite, writes a configuration with s.config, runs LOG-IN on a
// scripted key string through s.logIn, and then checks the exit code, the screens kept by {snap
// label} and the files left on disk. The diskFree option gives the free bytes the program is told
// for each drive letter, so most tests need no disk that is really full. kStep follows a key meant
// for the pick screen: without that pause the keys behind it would already be waiting and be
// dropped as type-ahead.
const std::string kStep = harness::kIdle;

TEST(LogInDiskFull, AlarmAndPromptThenXEndsInTheStartDirectoryWithNothingWritten) {
  harness::Suite s;
  s.config({"--name", "Tom", "--use", "Games"});
  fs::create_directories(s.root / "WORK");
  // Taken after the configuration is written and before the run, so the comparison at the end
  // shows that no file appeared or vanished.
  const std::set<std::string> before = filesIn(s.dir);
  const RunResult r = s.logIn("{snap full}X", {.cwd = "WORK", .diskFree = "C=100"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const ScreenShot* p = r.find("full");
  ASSERT_NE(p, nullptr) << r.last().dump();
  // The prompt's single frame (18, 6, 58, 17) covers the alarm's double one.
  EXPECT_EQ(p->ch(17, 5), 0xDA) << p->dump();
  EXPECT_EQ(p->ch(59, 18), 0xD9);
  EXPECT_EQ(p->ch(17, 18), 0xC0);
  // The alarm, then the call of the prompt.
  EXPECT_EQ(p->bells, 2);
  // dialogRow counts from the first row inside the frame, so row 1 is screen row 6 and row 3 is
  // screen row 8, the rows whose colours are checked beside them.
  EXPECT_EQ(dialogRow(*p, 1), padded("DRIVE: C"));
  EXPECT_EQ(p->attr(18, 6), 0x1B);
  EXPECT_EQ(dialogRow(*p, 2), padded(" PATH: \\LOGS"));
  EXPECT_EQ(dialogRow(*p, 3), padded("DISK is FULL!"));
  EXPECT_EQ(p->attr(18, 8), 0x0B);
  // Line 2 has 51 characters: the 41-column window wraps it, and line 3
  // is then written over its tail.
  EXPECT_EQ(dialogRow(*p, 5), "Please insert the correct disk or change ");
  // The wrap leaves 51 - 41 = 10 characters on this row; the 17 written here cover them, and
  // padded() insists on blanks behind.
  EXPECT_EQ(dialogRow(*p, 6), padded("Valid Drives:  C "));
  EXPECT_EQ(dialogRow(*p, 8), "Press RETURN to ACCEPT the disk drive on ");
  EXPECT_EQ(dialogRow(*p, 9), padded("line 1"));
  EXPECT_EQ(dialogRow(*p, 11), padded("Disk Drive : :        Enter \"X\" to exit"));
  EXPECT_EQ(dialogRow(*p, 12), padded("Use ALT-L to change files "));
  // The cursor waits between the two colons: "Disk Drive :" fills columns 18 to 29, so the answer
  // goes in column 30, and dialog row 11 is screen row 16.
  EXPECT_EQ(p->cursorX, 30);
  EXPECT_EQ(p->cursorY, 16);
  EXPECT_EQ(p->dir, "C:\\LOGS");
  EXPECT_EQ(r.last().dir, "C:\\WORK");
  EXPECT_EQ(filesIn(s.dir), before);
}

TEST(LogInDiskFull, PromptedBelow1024BytesFreeAndForAnUnreadableDrive) {
  struct Case {
    const char* diskFree;
    bool prompted;
  };
  // 1024 and 1023 pin both sides of the limit; -1 stands for a drive that cannot be read, which
  // must prompt just as 0 bytes does.
  const Case cases[] = {
      {"C=1024", false}, {"C=1023", true}, {"C=-1", true}, {"C=0", true}, {"C=1000000", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.diskFree);
    harness::Suite s;
    s.config({"--name", "Tom", "--use", "Games"});
    // The keys depend on the expected path: X leaves the prompt, while the pick screen needs Esc
    // with a pause on either side.
    const std::string keys = "{snap first}" + (c.prompted ? "X" : kStep + "{Esc}" + kStep);
    const RunResult r = s.logIn(keys, {.diskFree = c.diskFree});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const ScreenShot* first = r.find("first");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->contains("DISK is FULL!"), c.prompted) << first->dump();
    EXPECT_EQ(first->contains("<- Names"), !c.prompted);
    EXPECT_FALSE(s.exists("logs.tmp"));
  }
}

TEST(LogInDiskFull, AnotherDriveWithSpaceLetsTheLogOnGoOnThere) {
  harness::Suite s;
  const std::string drives = s.mapDriveD();
  s.config({"--name", "Tom", "--use", "Games"});
  // The path is relative to C:\LOGS and lands in the root of D. A different name in each
  // configuration shows which of the two was loaded.
  s.config({"--name", "Dee", "--use", "Mail"}, "", "../d/LOGS.CNF");
  // "d" picks the drive, Return keeps the offered path, and F10 accepts on the pick screen.
  const RunResult r = s.logIn("{snap full}d{snap path}\n{snap pick}{F10}" + kStep,
                              {.drives = drives, .diskFree = "C=100"});
  EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  const ScreenShot* full = r.find("full");
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(dialogRow(*full, 6), padded("Valid Drives:  C/D ")) << full->dump();
  const ScreenShot* path = r.find("path");
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(dialogRow(*path, 1), padded("DRIVE: D")) << path->dump();
  EXPECT_TRUE(path->contains("Enter new Path -- Return to keep the same"));
  EXPECT_EQ(path->dir, "D:\\");
  // The configuration and the open entry are those of D's directory.
  const ScreenShot* pick = r.find("pick");
  ASSERT_NE(pick, nullptr);
  EXPECT_TRUE(pick->contains("Dee      ")) << pick->dump();
  EXPECT_EQ(pick->dir, "D:\\");
  const auto log = harness::readLog(s.read("../d/logs.tmp"));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].name.str(), "Dee     ");
  EXPECT_FALSE(s.exists("logs.tmp"));
  // The log-on worked in D:\, yet the run must end in the directory it started from.
  EXPECT_EQ(r.last().dir, "C:\\LOGS");
}

TEST(LogInDiskFull, AnUnreadableDriveChosenBringsThePromptBack) {
  harness::Suite s;
  const std::string drives = s.mapDriveD();
  s.config({"--name", "Tom", "--use", "Games"});
  const RunResult r = s.logIn("d\n{snap again}X", {.drives = drives, .diskFree = "C=100;D=-1"});
  EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  const ScreenShot* again = r.find("again");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(dialogRow(*again, 1), padded("DRIVE: D")) << again->dump();
  EXPECT_EQ(dialogRow(*again, 3), padded("DISK is FULL!"));
  // Two bells for each prompt, the alarm and the call, and the prompt came up twice: 2 + 2 = 4.
  EXPECT_EQ(again->bells, 4);
  EXPECT_EQ(r.last().dir, "C:\\LOGS");
  EXPECT_FALSE(s.exists("logs.tmp"));
  EXPECT_FALSE(fs::exists(s.root / "d" / "logs.tmp"));
}

TEST(LogInDrivePrompt, NamesEveryMappedDriveAndTakesALowerCaseLetter) {
  harness::Suite s;
  const std::string drives = s.mapDriveD();
  s.config({"--name", "Dee", "--use", "Mail"}, "", "../d/LOGS.CNF");
  // No LOGS.CNF in C:\LOGS: the file-not-found prompt.
  const RunResult r =
      s.logIn("{snap prompt}d{snap path}\n{snap pick}{F10}" + kStep, {.drives = drives});
  EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  const ScreenShot* p = r.find("prompt");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(dialogRow(*p, 3), padded("logs.cnf File Not found.")) << p->dump();
  EXPECT_EQ(dialogRow(*p, 6), padded("Valid Drives:  C/D "));
  // One bell only, for the call of the prompt; the disk alarm does not sound for a missing file.
  EXPECT_EQ(p->bells, 1);
  const ScreenShot* path = r.find("path");
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(dialogRow(*path, 1), padded("DRIVE: D")) << path->dump();
  EXPECT_EQ(path->dir, "D:\\");
  const ScreenShot* pick = r.find("pick");
  ASSERT_NE(pick, nullptr);
  EXPECT_TRUE(pick->contains("Dee      ")) << pick->dump();
  EXPECT_EQ(pick->dir, "D:\\");
}

TEST(LogInDiskFull, ADesktopFileThatDoesNotFitLeavesNoEntryBehind) {
  harness::Suite s;
  // The suite on a file system of its own, full but for one block: LOGS.TMP
  // takes it, LOGS1.BAT finds none.
  const fs::path saved = s.root / "saved";
  fs::create_directories(saved);
  // The mount below hides what s.dir holds, so the programs are kept aside in a directory outside
  // it and copied back afterwards.
  for (const char* p : {"log-in", "log-off"}) fs::copy_file(s.dir / p, saved / p);
  if (::mount("tmpfs", s.dir.c_str(), "tmpfs", 0, "size=16m") != 0)
    GTEST_SKIP() << "cannot mount a small file system here";
  // Declared after the Suite and so destroyed before it, which takes the mount away before the
  // Suite goes, even when a failed ASSERT returns early.
  struct Unmount {
    fs::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{s.dir};
  for (const char* p : {"log-in", "log-off"}) fs::copy_file(saved / p, s.dir / p);
  // Written after the mount, or it would be hidden beneath it, and before the fill, while there is
  // room. The desktop entry is what makes the accept write LOGS1.BAT.
  s.config({"--name", "Tom", "--use", "Games", "--desktop", "1:DIR"});
  { std::ofstream(s.dir / "logs.lck"); }
  fs::create_directories(s.dir / "fill");
  // Adds files of one 4096-byte block until one fails; 16 MB holds 4096 such blocks, so the loop
  // ends.
  for (int i = 0;; ++i) {
    std::ofstream out(s.dir / "fill" / std::to_string(i), std::ios::binary);
    out << std::string(4096, 'x');
    out.close();
    // The stream is tested after close, since buffered data may fail only when flushed. It is also
    // tested first, because file_size throws if the file was never created.
    if (!out || fs::file_size(s.dir / "fill" / std::to_string(i)) < 4096) {
      fs::remove(s.dir / "fill" / std::to_string(i));
      // Gives back exactly one full block, the one LOGS.TMP is to take.
      fs::remove(s.dir / "fill" / "0");
      break;
    }
  }
  // The disk check is told there is room: the write itself finds out.
  const RunResult r = s.logIn("{F10}" + kStep, {.diskFree = "C=100000"});
  EXPECT_EQ(r.exitCode, 101) << r.output << r.last().dump();
  EXPECT_NE(r.output.find("Error 101"), std::string::npos) << r.output;
  // The record was written before the batch file failed, so its absence shows that the failed
  // accept took it back.
  EXPECT_FALSE(s.exists("logs.tmp")) << "nobody is logged on";
  EXPECT_FALSE(s.exists("LOGS1.BAT"));

  // With room again, the next log-on finds nobody logged on.
  fs::remove_all(s.dir / "fill");
  // No diskFree this time, and Esc leaves without a log-on; only the pick screen matters.
  const RunResult again = s.logIn("{snap pick}{Esc}" + kStep);
  const ScreenShot* pick = again.find("pick");
  ASSERT_NE(pick, nullptr) << again.output;
  EXPECT_TRUE(pick->contains("Tom      ")) << pick->dump();
  EXPECT_FALSE(pick->contains("is already")) << pick->dump();
}

}  // namespace
