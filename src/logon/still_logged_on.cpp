#include <cstdint>
#include <string>

#include "logon/flow.h"
#include "logon/flow_internal.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/program.h"
#include "platform/screen.h"
#include "screens/directories.h"
#include "screens/frames.h"
#include "screens/log_files.h"

namespace logon {

namespace {

constexpr uint8_t kBellCharacter = 7;
// LOG-OFF lies beside LOG-IN; on this system its file has no extension.
constexpr const char* kLogOffProgram = "log-off";
constexpr int kReadTotalMs = 10000;
constexpr const char* kLogOffFailedPrompt =
    "LOG-OFF did not finish: the entry is still open. Press a key for LOG-IN";

const char* startErrorMessage(int code) {
  switch (code) {
    case platform::dosError::kFileNotFound:
      return "Log-off File not Found";
    case platform::dosError::kPathNotFound:
      return "Log-off not in this directory";
    case platform::dosError::kTooManyFiles:
      return "Too many files open";
    case platform::dosError::kNoMemory:
      return "Not enought memory";
    case platform::dosError::kReadError:
      return "Disk read error";
    case platform::dosError::kWriteError:
      return "Disk write error";
    case platform::dosError::kDriveNotReady:
      return "Drive not ready";
    default:
      return "Disk is write protected";
  }
}

void askLogOffFirst(const records::LogRecord& record) {
  common::openFrame(24, 8, 58, 12, common::FrameStyle::single);
  platform::gotoXY(4, 1);
  common::highlightColors();
  platform::writeChar(kBellCharacter);
  platform::write(record.name.str());
  platform::write(" is already ");
  platform::textColor(0 + platform::kBlink);
  platform::writeChar(kBellCharacter);
  platform::write("logged on");
  common::normalColors();
  platform::gotoXY(4, 2);
  platform::write(lastLogOnText(record));
  platform::gotoXY(1, 4);
  platform::write("Do you want to LOG-OFF first? ");
  platform::write("Y / N");
  platform::gotoXY(1, 5);
  platform::write("(Press Return for No)");
  platform::gotoXY(25, 5);
  platform::write("N");
  platform::gotoXY(25, 5);
}

platform::Ending endAfterStartError(int code) {
  common::highlightColors();
  platform::writeLn();
  platform::writeLn(startErrorMessage(code));
  platform::writeLn("Press Return to continue");
  common::normalColors();
  (void)platform::readAnswerKey();
  return common::quitEnding();
}

}  // namespace

Next offerLogOff(const records::LogRecord& record) {
  askLogOffFirst(record);
  const uint8_t key = platform::readKey();
  if (key != 'Y' && key != 'y') return Next::leave(common::quitEnding());
  const std::string logOff = platform::expandPath("") + kLogOffProgram;
  // A LOG-OFF that failed has said why on its screen: it stays until a key.
  // The total of one that ended well stays for reading, until a key or 10 s.
  if (const int error =
          platform::runProgram(logOff, {}, nullptr, kLogOffFailedPrompt, kReadTotalMs)) {
    return Next::leave(endAfterStartError(error));
  }
  showLogOnTitle();
  checkClockAndShow();
  const common::Display& d = common::display();
  platform::window(1, 5, d.screenColumns, 18);
  platform::clrScr();
  return Next::goOn();
}

Next checkStillLoggedOn() {
  // An entry is never replaced while it is open: after LOG-OFF has run, the
  // check starts again, and asks again if LOG-OFF left the entry open.
  for (;;) {
    if (Next next = waitForDiskSpace(); !next.goesOn()) return next;
    common::OpenRecordFile pending;
    int error = 0;
    // Held only for the read: never across a key or LOG-OFF's run.
    if (common::Leave left = common::lockLogFiles()) return Next::leave(*left);
    const common::OpenRecordRead read = common::readOpenRecord(pending, error);
    common::unlockLogFiles();
    if (read == common::OpenRecordRead::notOpened) break;
    // LOG-OFF would refuse a damaged one as well: say so here, and change
    // nothing.
    if (read != common::OpenRecordRead::ok)
      return Next::leave(common::openRecordEnding(read, pending.fault));
    if (Next next = loadConfiguration(); !next.goesOn()) return next;
    if (Next next = offerLogOff(pending.record); !next.goesOn()) return next;
  }
  return loadConfiguration();
}

}  // namespace logon
