#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/test_support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The spooler's tools are stand-ins on a PATH of their own.
class PrinterTest : public test_support::TempDirectoryTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(makeBase("dos-printer"));
    tools = base + "/bin";
    fs::create_directories(tools);
    set("PATH", tools);
    set("TALLIX_DRIVES", "C=" + base);
    set("TALLIX_PRINTER", nullptr);
    set("TALLIX_PRINTER_STATUS", nullptr);
    detail::resetDosStateForTests();
  }
  void tool(const std::string& name, const std::string& body) {
    std::ofstream(tools + "/" + name) << "#!/bin/sh\n" << body;
    fs::permissions(tools + "/" + name, fs::perms::owner_all);
  }

  std::string tools;
};

TEST_F(PrinterTest, StatusSequenceFromTheSetting) {
  setenv("TALLIX_PRINTER_STATUS", "128,144", 1);
  EXPECT_EQ(printerStatusByte(), 128);
  EXPECT_EQ(printerStatusByte(), 144);
  EXPECT_EQ(printerStatusByte(), 144);  // the last one repeats
  setenv("TALLIX_PRINTER_STATUS", "x, 0 ,300,32", 1);  // a new setting starts afresh
  EXPECT_EQ(printerStatusByte(), 0);
  EXPECT_EQ(printerStatusByte(), 32);
  EXPECT_EQ(printerStatusByte(), 32);
}

TEST_F(PrinterTest, DevicePathTakesTheText) {
  std::string device = base + "/lpt1.out";
  setenv("TALLIX_PRINTER", device.c_str(), 1);
  EXPECT_EQ(printerStatusByte(), 144);
  EXPECT_FALSE(fs::exists(device));  // asking for the status creates nothing
  printerSendByte(20);
  DosFile f;
  ASSERT_EQ(createFile(f, "lpt1"), 0);
  ASSERT_EQ(writeText(f, "Total 1:05\r\n"), 0);
  ASSERT_EQ(closeFile(f), 0);
  ASSERT_EQ(openFile(f, "C:\\LPT1:", OpenMode::readWrite), 0);  // appends, never truncates
  ASSERT_EQ(writeText(f, "\f"), 0);
  ASSERT_EQ(syncFile(f), 0);
  ASSERT_EQ(closeFile(f), 0);
  EXPECT_EQ(readFile(device), "\x14Total 1:05\r\n\f");
}

TEST_F(PrinterTest, DeviceThatIsNotThere) {
  setenv("TALLIX_PRINTER", (base + "/none/lpt1").c_str(), 1);
  EXPECT_EQ(printerStatusByte(), 0);
  DosFile f;
  EXPECT_EQ(createFile(f, "LPT1"), dosError::kPathNotFound);
  EXPECT_EQ(f.device, dosDevice::kFile);  // nothing left to close

  // A device with nobody behind it: not ready, and no hang.
  std::string fifo = base + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  setenv("TALLIX_PRINTER", fifo.c_str(), 1);
  EXPECT_EQ(printerStatusByte(), 0);
  EXPECT_EQ(createFile(f, "PRN"), dosError::kDriveNotReady);
  printerSendByte(20);

  // A missing device node is not replaced by a file.
  setenv("TALLIX_PRINTER", "/dev/tallix-no-such-lp", 1);
  EXPECT_EQ(printerStatusByte(), 0);
  EXPECT_EQ(createFile(f, "LPT1"), dosError::kFileNotFound);
  printerSendByte(20);
  EXPECT_FALSE(fs::exists("/dev/tallix-no-such-lp"));
}

TEST_F(PrinterTest, StatusFromTheSpooler) {
  EXPECT_EQ(printerStatusByte(), 0);  // no lpstat at all
  struct Case {
    const char* defaultLine;
    const char* printerLines;
    int status;
  };
  const Case cases[] = {
      {"system default destination: office",
       "printer office is idle.  enabled since Mon 01 Jan 2024 09:00:00 AM UTC", 144},
      {"system default destination: office",
       "printer office now printing office-7.  enabled since Mon 01 Jan 2024", 144},
      {"system default destination: office",
       "printer office disabled since Mon 01 Jan 2024 -\n\tPaper out", 32},
      {"system default destination: paperjet",
       "printer paperjet disabled since Mon 01 Jan 2024 -\n\tunplugged", 0},
      {"system default destination: office",
       "printer office disabled since Mon 01 Jan 2024 -\n\treason unknown", 0},
      {"no system default destination", "", 0},
  };
  for (const Case& k : cases) {
    tool("lpstat", std::string("[ \"$LANG\" = C ] || exit 1\n") +
                       "if [ \"$1\" = -d ]; then echo '" + k.defaultLine + "'; exit 0; fi\n" +
                       "printf '%s\\n' '" + k.printerLines + "'\n");
    EXPECT_EQ(printerStatusByte(), k.status) << k.printerLines;
  }
  tool("lpstat", "echo 'system default destination: office'; exit 1\n");
  EXPECT_EQ(printerStatusByte(), 0);
}

TEST_F(PrinterTest, SpooledTextGoesToLpAtClose) {
  std::string job = base + "/job";
  tool("lp", "/bin/cat > " + job + "\n");
  DosFile f;
  ASSERT_EQ(createFile(f, "LPT1"), 0);
  ASSERT_EQ(writeText(f, "Tom      Games   1:05\r\n"), 0);
  ASSERT_EQ(writeText(f, "\f"), 0);
  EXPECT_FALSE(fs::exists(job));  // nothing is sent before the close
  ASSERT_EQ(closeFile(f), 0);
  EXPECT_EQ(readFile(job), "Tom      Games   1:05\r\n\f");

  fs::remove(job);
  ASSERT_EQ(openFile(f, "lpt1", OpenMode::readWrite), 0);
  ASSERT_EQ(closeFile(f), 0);
  EXPECT_FALSE(fs::exists(job));  // an empty print is no job

  tool("lp", "exit 1\n");
  ASSERT_EQ(createFile(f, "LPT1"), 0);
  ASSERT_EQ(writeText(f, std::string(200000, 'x')), 0);  // more than a pipe holds
  EXPECT_EQ(closeFile(f), dosError::kWriteError);
  fs::remove(tools + "/lp");
  ASSERT_EQ(createFile(f, "LPT1"), 0);
  ASSERT_EQ(writeText(f, "x"), 0);
  EXPECT_EQ(closeFile(f), dosError::kWriteError);
}

}  // namespace
}  // namespace platform
