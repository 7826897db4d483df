// The suite on a small tmpfs of its own: filled up (the disk-full prompts, a
// write that fails all the same, and nothing lost once space is freed), and
// made read-only (a lock that cannot be taken).
#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "ledger_live.h"

namespace {

namespace fs = harness::fs;
using harness::RunResult;
using harness::ScreenShot;
using harness::stampedOff;
using records::LogRecord;

const std::string kStep = harness::kIdle;

class OwnDisk : public ::testing::Test {
 protected:
  harness::Suite suite;
  bool mounted = false;
  fs::path outside;  // the screens, which a full disk could not take

  // The suite's root becomes a tmpfs holding the two programs, with a few
  // MiB to spare.
  void SetUp() override {
    uintmax_t size = 4u << 20;
    for (const char* p : {"log-in", "log-off"}) size += fs::file_size(suite.dir / p);
    const std::string options = "size=" + std::to_string(size);
    if (mount("tmpfs", suite.root.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno)
                   << "): the full-disk tests need root";
    }
    mounted = true;
    char tmpl[] = "/tmp/tallix-screens-XXXXXX";
    outside = mkdtemp(tmpl);
    fs::create_directories(suite.dir);
    for (const char* p : {"log-in", "log-off"})
      fs::copy_file(fs::path(TALLIX_HEADLESS_DIR) / p, suite.dir / p);
    fs::create_directories(suite.root / "WORK");
    suite.config({"--name", "Tom", "--use", "Games"});
  }
  void TearDown() override {
    if (mounted) umount2(suite.root.c_str(), MNT_DETACH);
    std::error_code ignored;
    if (!outside.empty()) fs::remove_all(outside, ignored);
  }

  // Fills the disk to its last byte with one file.
  void fill() const {
    std::FILE* f = std::fopen((suite.root / "filler").c_str(), "ab");
    ASSERT_NE(f, nullptr);
    std::setvbuf(f, nullptr, _IONBF, 0);
    const std::vector<char> block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
    }
    while (std::fwrite(block.data(), 1, 1, f) == 1) {
    }
    std::fclose(f);
    ASSERT_EQ(fs::space(suite.root).available, 0u);
  }
  void freeSpace() const { fs::remove(suite.root / "filler"); }
};

TEST_F(OwnDisk, ThePromptsWaitUntilSpaceIsFreedAndNothingIsLost) {
  // LOG-IN: the prompt before anything is read; Return keeps the drive and
  // Return again its path, and the space is looked at again.
  fill();
  ledger::LiveRun in(suite, "log-in", "1990-03-05 09:00:00", {.screensDir = outside});
  in.send(kStep + "{snap full}");
  const ScreenShot* full = in.waitForScreen("full");
  ASSERT_NE(full, nullptr);
  EXPECT_TRUE(full->contains("DISK is FULL!")) << full->dump();
  freeSpace();
  in.send("\n\n" + kStep + "{snap pick}{F10}" + kStep);
  EXPECT_EQ(in.finish(), 0);
  ASSERT_NE(in.shot("pick"), nullptr);
  const LogRecord open = harness::makeRecord("Tom", "Games", "", 5, 3, 1990, 9, 0, 0);
  EXPECT_EQ(suite.read("logs.tmp"), harness::bytesOf(open));

  // LOG-OFF: the same, with the entry moved once space is back.
  fill();
  ledger::LiveRun off(suite, "log-off", "1990-03-05 10:00:00",
                      {.cwd = "WORK", .screensDir = outside});
  off.send("{snap full}");
  full = off.waitForScreen("full");
  ASSERT_NE(full, nullptr);
  EXPECT_TRUE(full->contains("Disk/Diskette is FULL")) << full->dump();
  EXPECT_EQ(suite.read("logs.tmp"), harness::bytesOf(open));
  freeSpace();
  off.send("\n\n");
  EXPECT_EQ(off.finish(), 0);
  EXPECT_FALSE(suite.exists("logs.tmp"));
  EXPECT_EQ(suite.read("logs.prm"), harness::bytesOf(stampedOff(open, 5, 3, 1990, 10, 0, 0)));
}

TEST_F(OwnDisk, AWriteThatFailsLosesNothingAndTheNextRunFinishesTheEntry) {
  // LOGS.PRM ends 8 bytes short of its page: the next record needs a new
  // one. The free-space check is told of space, so the writes themselves
  // meet the full disk.
  std::vector<uint8_t> ledger;
  for (int i = 0; i < 56; ++i) {
    const std::vector<uint8_t> r = harness::bytesOf(
        stampedOff(harness::makeRecord("Ann", "Mail", std::to_string(i), 1, 3, 1990, 8, 0, 0), 1, 3,
                   1990, 9, 0, 0));
    ledger.insert(ledger.end(), r.begin(), r.end());
  }
  ASSERT_EQ(ledger.size(), 4088u);
  suite.write("logs.prm", ledger);
  const LogRecord open = harness::makeRecord("Tom", "Games", "", 5, 3, 1990, 9, 0, 0);
  suite.write("logs.tmp", harness::bytesOf(open));
  const fs::path printer = suite.root / "WORK" / "printer.txt";
  const ledger::LiveOptions saysSpace{
      .args = {"/P"},
      .cwd = "WORK",
      .env = {{"TALLIX_DISK_FREE", "C=1000000"}, {"TALLIX_PRINTER", printer.string()}},
      .screensDir = outside};

  // The stamp itself cannot be written: the entry stays as it was.
  fill();
  {
    ledger::LiveRun off(suite, "log-off", "1990-03-05 10:00:00", saysSpace);
    EXPECT_EQ(off.finish(), 101);
  }
  EXPECT_EQ(suite.read("logs.tmp"), harness::bytesOf(open));
  EXPECT_EQ(suite.read("logs.prm"), ledger);
  EXPECT_FALSE(suite.exists("logs.tm$"));

  // With a page free the stamp is written; the disk fills while the printer
  // dialog waits, and the append fails.
  freeSpace();
  ledger::LiveOptions offLine = saysSpace;
  offLine.env.push_back({"TALLIX_PRINTER_STATUS", "0"});
  {
    ledger::LiveRun off(suite, "log-off", "1990-03-05 10:00:00", offLine);
    off.send("{snap printer}");
    const ScreenShot* dialog = off.waitForScreen("printer");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->contains("*** Total Secs: 3600")) << dialog->dump();
    fill();
    off.send("X");
    EXPECT_EQ(off.finish(), 101);
  }
  const std::vector<uint8_t> stamped = harness::bytesOf(stampedOff(open, 5, 3, 1990, 10, 0, 0));
  EXPECT_EQ(suite.read("logs.tmp"), stamped) << "the stamp that was shown";
  const std::vector<uint8_t> afterFailure = suite.read("logs.prm");
  EXPECT_TRUE(std::equal(ledger.begin(), ledger.end(), afterFailure.begin()))
      << "the records before are unchanged";

  // Space freed, an hour later: the entry is finished with its stamp, the
  // total shown and printed as recorded, and the log whole again.
  freeSpace();
  const RunResult r = suite.run("log-off", "{snap unexpected}",
                                {.args = {"/P"},
                                 .clock = "1990-03-05 11:00:00",
                                 .cwd = "WORK",
                                 .env = {{"TALLIX_PRINTER", printer.string()}}});
  EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  EXPECT_EQ(r.find("unexpected"), nullptr);
  EXPECT_TRUE(r.last().contains("*** Total Secs: 3600")) << r.last().dump();
  EXPECT_NE(harness::readText(printer).find("*** Total Secs: 3600\r\n"), std::string::npos);
  std::vector<uint8_t> want = ledger;
  want.insert(want.end(), stamped.begin(), stamped.end());
  EXPECT_EQ(suite.read("logs.prm"), want);
  EXPECT_FALSE(suite.exists("logs.tmp"));
}

TEST_F(OwnDisk, ALogOnThatCannotBeWrittenLeavesNoEntry) {
  fill();
  ledger::LiveRun in(suite, "log-in", "1990-03-05 10:00:00",
                     {.env = {{"TALLIX_DISK_FREE", "C=1000000"}}, .screensDir = outside});
  in.send(kStep + "{snap pick}{F10}" + kStep);
  ASSERT_NE(in.waitForScreen("pick"), nullptr);
  EXPECT_EQ(in.finish(), 101);
  EXPECT_NE(in.shot("exit 101"), nullptr);
  EXPECT_FALSE(suite.exists("logs.tmp"));
  EXPECT_FALSE(suite.exists("logs.tm$"));
}

TEST_F(OwnDisk, AReadOnlyDiskStopsBothProgramsAtTheLock) {
  const LogRecord open = harness::makeRecord("Tom", "Games", "", 5, 3, 1990, 9, 0, 0);
  suite.write("logs.tmp", harness::bytesOf(open));
  ASSERT_EQ(mount(nullptr, suite.root.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);
  for (const char* program : {"log-in", "log-off"}) {
    SCOPED_TRACE(program);
    ledger::LiveRun run(suite, program, "1990-03-05 10:00:00", {.screensDir = outside});
    run.send(kStep + "y" + kStep);
    EXPECT_EQ(run.finish(), 150) << "write protected, and not taken for nobody logged on";
    EXPECT_NE(run.shot("exit 150"), nullptr);
  }
  EXPECT_EQ(suite.read("logs.tmp"), harness::bytesOf(open));
  EXPECT_FALSE(suite.exists("logs.prm"));
}

}  // namespace
