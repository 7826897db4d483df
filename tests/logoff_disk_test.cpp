// LOG-OFF and a full disk: the prompt before LOGS.TMP is read, the way out,
// another drive chosen there, and the drive prompt with more than one drive
// mapped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace {

namespace fs = harness::fs;
using harness::dialogRow;
using harness::padded;
using harness::RunResult;
using harness::ScreenShot;
using records::LogRecord;

// An open entry waits on drive C at the start of each test. The tests then vary the free space
// told to the program, the drives mapped, and the place of the entry.
class LogOffDisk : public ::testing::Test {
 protected:
  harness::Suite suite;
  const LogRecord entry = harness::makeRecord("SMITH", "BUDGET", "", 9, 12, 1989, 8, 5, 3);
  // This member and the next are computed from suite, so suite must stay declared above them:
  // members are initialised in order of declaration.
  const std::string twoDrives = suite.mapDriveD();
  const fs::path driveD = suite.root / "d";

  void SetUp() override {
    fs::create_directories(suite.root / "WORK");
    suite.write("LOGS.TMP", harness::bytesOf(entry));
  }
  // With drives left empty the prompt lists C alone; passing twoDrives adds D. The designated
  // initialisers below must keep the order in which Options declares its fields.
  RunResult run(const std::string& keys, const std::string& diskFree,
                const std::string& drives = "") const {
    return suite.run(
        "log-off", keys,
        {.clock = "1989-12-09 10:20:33", .cwd = "WORK", .drives = drives, .diskFree = diskFree});
  }
};

TEST_F(LogOffDisk, FullPromptThenXEndsInTheStartDirectoryWithTheFilesUnchanged) {
  const RunResult r = run("{snap full}X", "C=100");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const ScreenShot* p = r.find("full");
  ASSERT_NE(p, nullptr) << r.last().dump();
  EXPECT_EQ(p->ch(17, 5), 0xC9) << p->dump();
  EXPECT_EQ(p->ch(59, 17), 0xBC);
  // The call of the prompt, and no alarm before it.
  EXPECT_EQ(p->bells, 1);
  EXPECT_EQ(dialogRow(*p, 1), padded("DRIVE: C"));
  EXPECT_EQ(p->attr(18, 6), 0x1B);
  EXPECT_EQ(dialogRow(*p, 2), padded(" PATH: \\LOGS"));
  EXPECT_EQ(dialogRow(*p, 3), padded("Disk/Diskette is FULL"));
  EXPECT_EQ(dialogRow(*p, 5), padded("Please insert the correct disk"));
  EXPECT_EQ(dialogRow(*p, 6), padded("Valid Drives:  C "));
  EXPECT_EQ(dialogRow(*p, 11), padded("Disk Drive : :        Enter \"X\" to exit"));
  EXPECT_FALSE(p->contains("ALT-L"));
  // The prompt's interior starts at column 18 and row 6. "Disk Drive :" takes 12 columns, 18 to
  // 29, so the cursor waits at 30, between the colons of interior row 11, which is screen row 16.
  EXPECT_EQ(p->cursorX, 30);
  EXPECT_EQ(p->cursorY, 16);
  EXPECT_EQ(r.last().dir, "C:\\WORK");
  EXPECT_EQ(suite.read("LOGS.TMP"), harness::bytesOf(entry));
  // Both spellings are checked because they can be two different files on the host, and LOG-OFF
  // creates the log under the lower-case one.
  EXPECT_FALSE(suite.exists("LOGS.PRM"));
  EXPECT_FALSE(suite.exists("logs.prm"));
}

TEST_F(LogOffDisk, PromptedBelow1024BytesFreeAndForAnUnreadableDrive) {
  struct Case {
    const char* diskFree;
    bool prompted;
  };
  // 1024 bytes free is enough and 1023 is not, which pins the limit to the byte; -1 is the drive
  // that cannot be read.
  const Case cases[] = {{"C=1024", false}, {"C=1023", true}, {"C=-1", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.diskFree);
    // The unprompted case moves the entry into logs.prm, so both files are reset before the next
    // run.
    suite.write("LOGS.TMP", harness::bytesOf(entry));
    fs::remove(suite.dir / "logs.prm");
    const RunResult r = run(c.prompted ? "{snap full}X" : "", c.diskFree);
    EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();
    bool prompted = false;
    for (const ScreenShot& s : r.screens)
      prompted = prompted || s.contains("Disk/Diskette is FULL");
    EXPECT_EQ(prompted, c.prompted);
    EXPECT_EQ(suite.exists("LOGS.TMP"), c.prompted);
    // A prompted run creates no logs.prm, so this also relies on a missing file reading as a log
    // of zero records.
    EXPECT_EQ(harness::readLog(suite.read("logs.prm")).size(), c.prompted ? 0u : 1u);
  }
}

TEST_F(LogOffDisk, AnotherDriveWithSpaceLetsItGoOnThere) {
  // D holds no open entry: LOG-OFF goes on to look for it there.
  const RunResult r = run("{snap full}d{snap path}\n{snap missing}X", "C=100", twoDrives);
  EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  const ScreenShot* full = r.find("full");
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(dialogRow(*full, 6), padded("Valid Drives:  C/D ")) << full->dump();
  const ScreenShot* path = r.find("path");
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(dialogRow(*path, 1), padded("DRIVE: D")) << path->dump();
  const ScreenShot* missing = r.find("missing");
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(dialogRow(*missing, 1), padded("DRIVE: D")) << missing->dump();
  EXPECT_EQ(dialogRow(*missing, 3), padded("LOGS.TMP File Not found."));
  // The program has really moved to D by now, which is why the return to C:\WORK is checked again
  // at the end.
  EXPECT_EQ(missing->dir, "D:\\");
  EXPECT_EQ(suite.read("LOGS.TMP"), harness::bytesOf(entry));
  EXPECT_FALSE(fs::exists(driveD / "logs.prm"));
  EXPECT_EQ(r.last().dir, "C:\\WORK");
}

TEST_F(LogOffDisk, TheMissingPromptNamesEveryDriveAndALowerCaseLetterChoosesOne) {
  const LogRecord ann = harness::makeRecord("ANN", "MAIL", "", 9, 12, 1989, 9, 0, 0);
  fs::remove(suite.dir / "LOGS.TMP");
  // The path is relative to the suite's LOGS directory, so this puts the entry in the root of
  // drive D and leaves C with none.
  suite.write("../d/LOGS.TMP", harness::bytesOf(ann));
  // No free space is given here, so the prompt comes from the missing LOGS.TMP and not from a full
  // disk.
  const RunResult r = run("{snap prompt}d{snap path}\n", "", twoDrives);
  EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  const ScreenShot* p = r.find("prompt");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(dialogRow(*p, 3), padded("LOGS.TMP File Not found.")) << p->dump();
  EXPECT_EQ(dialogRow(*p, 6), padded("Valid Drives:  C/D "));
  const ScreenShot* path = r.find("path");
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(dialogRow(*path, 1), padded("DRIVE: D")) << path->dump();
  EXPECT_EQ(path->dir, "D:\\");
  // D's entry is moved to D's permanent log.
  EXPECT_EQ(suite.read("../d/logs.prm"),
            harness::bytesOf(harness::stampedOff(ann, 9, 12, 1989, 10, 20, 33)));
  EXPECT_FALSE(fs::exists(driveD / "LOGS.TMP"));
  EXPECT_FALSE(suite.exists("logs.prm"));
  EXPECT_EQ(r.last().dir, "C:\\WORK");
}

}  // namespace
