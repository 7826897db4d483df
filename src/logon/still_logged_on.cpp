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
  screens::openFrame(24, 8, 58, 12, screens::FrameStyle::single);
  platform::gotoXY(4, 1);
  screens::highlightColors();
  platform::writeChar(kBellCharacter);
  platform::write(record.name.str());
  platform::write(" is already ");
  platform::textColor(0 + platform::kBlink);
  platform::writeChar(kBellCharacter);
  platform::write("logged on");
  screens::normalColors();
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
  screens::highlightColors();
  platform::writeLn();
  platform::writeLn(startErrorMessage(code));
  platform::writeLn("Press Return to continue");
  screens::normalColors();
  (void)platform::readAnswerKey();
  return screens::quitEnding();
}

}  // namespace

Next offerLogOff(const records::LogRecord& record) {
  askLogOffFirst(record);
  const uint8_t key = platform::readKey();
  if (key != 'Y' && key != 'y') return Next::leave(screens::quitEnding());
  const std::string logOff = platform::expandPath("") + kLogOffProgram;
  // A LOG-OFF that failed has said why on its screen: it stays until a key.
  // The total of one that ended well stays for reading, until a key or 10 s.
  if (const int error =
          platform::runProgram(logOff, {}, nullptr, kLogOffFailedPrompt, kReadTotalMs)) {
    return Next::leave(endAfterStartError(error));
  }
  showLogOnTitle();
  checkClockAndShow();
  const screens::Display& d = screens::display();
  platform::window(1, 5, d.screenColumns, 18);
  platform::clrScr();
  return Next::goOn();
}

Next checkStillLoggedOn(LogOnState& st) {
  // An entry is never replaced while it is open: after LOG-OFF has run, the
  // check starts again, and asks again if LOG-OFF left the entry open.
  for (;;) {
    if (Next next = waitForDiskSpace(st); !next.goesOn()) return next;
    screens::OpenRecordFile pending;
    int error = 0;
    // Held only for the read: never across a key or LOG-OFF's run.
    if (screens::Leave left = screens::lockLogFiles()) return Next::leave(*left);
    const screens::OpenRecordRead read = screens::readOpenRecord(pending, error);
    screens::unlockLogFiles();
    if (read == screens::OpenRecordRead::notOpened) break;
    // LOG-OFF would refuse a damaged one as well: say so here, and change
    // nothing.
    if (read != screens::OpenRecordRead::ok)
      return Next::leave(screens::openRecordEnding(read, pending, error));
    if (Next next = loadConfiguration(st); !next.goesOn()) return next;
    if (Next next = offerLogOff(pending.record); !next.goesOn()) return next;
  }
  return loadConfiguration(st);
}

}  // namespace logon
