#include "platform/printer.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/test_support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class PrinterTest : public test_support::TempDirectoryTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(makeBase("dos-printer"));
    set("TALLIX_DRIVES", "C=" + base);
    set("TALLIX_PRINTER", nullptr);
    set("TALLIX_PRINTER_STATUS", nullptr);
    detail::resetDosStateForTests();
  }
};

TEST_F(PrinterTest, StatusSequenceFromTheSetting) {
  setenv("TALLIX_PRINTER_STATUS", "128,144", 1);
  EXPECT_EQ(printerStatusByte(), 128);
  EXPECT_EQ(printerStatusByte(), 144);
  EXPECT_EQ(printerStatusByte(), 144);                 // the last one repeats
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

TEST(SpoolerStatus, StateOfTheDefaultDestination) {
  struct Case {
    bool answered;
    int state;
    std::vector<std::string> reasons;
    bool accepting;
    const char* message;
    int status;
  };
  const Case cases[] = {
      {true, 3, {"none"}, true, "", 144},
      {true, 4, {"none"}, true, "Printing page 2", 144},
      {true, 3, {"media-empty-error"}, true, "", 32},  // the queue itself is enabled
      {true, 4, {"toner-low-warning", "media-needed"}, true, "", 32},
      {true, 3, {"media-jam-error"}, true, "", 144},  // not a paper fault of ours
      {true, 5, {"paused"}, true, "Out of PAPER", 32},
      {true, 5, {"paused"}, true, "Load media in tray 2", 32},
      {true, 5, {"paused"}, true, "unplugged", 0},
      {true, 5, {"paused"}, true, "", 0},
      {true, 3, {"none"}, false, "Rejecting Jobs", 0},
      {true, 3, {"offline-report"}, true, "", 0},
      {true, 4, {"offline"}, true, "", 0},
      {true, 3, {"media-empty"}, false, "", 32},
      {true, 7, {}, true, "", 0},   // no state of IPP's
      {false, 3, {}, true, "", 0},  // no destination, no scheduler, no answer in time
  };
  for (const Case& k : cases) {
    detail::SpoolerAnswer a{k.answered, k.state, k.reasons, k.accepting, k.message};
    EXPECT_EQ(detail::statusFromSpooler(a), k.status)
        << k.state << " " << (k.reasons.empty() ? "" : k.reasons.back()) << " " << k.message;
  }
}

// A scheduler that takes the connection and then never answers, as a stopped
// cupsd does: the question and the job end, the printer off line.
TEST_F(PrinterTest, StalledOrMissingSchedulerIsOffLine) {
  set("LPDEST", nullptr);
  set("PRINTER", nullptr);
  set("CUPS_SERVER", base + "/no-such.sock");
  detail::resetPrinterForTests();
  EXPECT_EQ(printerStatusByte(), 0);
  DosFile f;
  ASSERT_EQ(createFile(f, "LPT1"), 0);
  ASSERT_EQ(writeText(f, "Total\r\n"), 0);
  EXPECT_EQ(closeFile(f), dosError::kPrinterRefused);  // never a disk error

  // A printer that reads ready but whose spooler refused the job reads off
  // line once, so that the dialog shows before the job is sent again.
  set("TALLIX_PRINTER_STATUS", "144");
  EXPECT_EQ(printerStatusByte(), 0);  // after the refusal above
  EXPECT_EQ(printerStatusByte(), 144);
  ASSERT_EQ(createFile(f, "LPT1"), 0);
  ASSERT_EQ(writeText(f, "Total\r\n"), 0);
  EXPECT_EQ(closeFile(f), dosError::kPrinterRefused);
  EXPECT_EQ(printerStatusByte(), 0);
  EXPECT_EQ(printerStatusByte(), 144);
  set("TALLIX_PRINTER_STATUS", nullptr);

  const std::string socketPath = base + "/stalled.sock";
  int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 8), 0);
  set("CUPS_SERVER", socketPath);
  detail::resetPrinterForTests();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(printerStatusByte(), 0);
  ASSERT_EQ(createFile(f, "LPT1"), 0);
  ASSERT_EQ(writeText(f, "Total\r\n"), 0);
  EXPECT_EQ(closeFile(f), dosError::kPrinterRefused);
  // The bound is the point here, not the speed: an unbounded question to a
  // stalled scheduler took about a minute.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  close(listener);
}

}  // namespace
}  // namespace platform
