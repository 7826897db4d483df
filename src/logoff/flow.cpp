#include "common/clock_line.h"
#include "common/directories.h"
#include "common/frames.h"
#include "common/log_files.h"
#include "common/printer_dialog.h"
#include "logoff/logoff.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/program.h"
#include "platform/screen.h"

namespace logoff {

namespace {

constexpr int kTitleColor = 13;

// Giving up the print must not lose the entry.
void giveUpPrinting() {
  appendToPermanentLog();
  eraseOpenRecord();
  common::exitProgram();
}

}  // namespace

LogOffState& logOff() {
  static LogOffState state;
  return state;
}

void runLogOff() {
  common::enterProgramDirectory();
  common::startDisplay(common::Program::logOff);
  common::setPrinterGiveUp(giveUpPrinting);
  showTitle();
  checkClockAtStartUp();
  common::showClockLine();
  closeOpenRecord();
  common::exitProgram();
}

void showTitle() {
  const common::Display& d = common::display();
  platform::window(1, 1, d.screenColumns, d.screenRows);
  platform::clrScr();
  common::openAlertFrame(15, 20, 65, 23);
  platform::gotoXY(19, 1);
  platform::textColor(kTitleColor);
  platform::write("LOGOFF:   Ver 1.2a");
  common::normalColors();
}

void closeOpenRecord() {
  LogOffState& state = logOff();
  common::waitForDiskSpace();
  const auto [date, time] = platform::readClock();

  // The lock is held from the read of LOGS.TMP to its erase, so that two
  // terminals can never both move the same entry; never while the prompt
  // for a missing LOGS.TMP waits.
  for (;;) {
    common::lockLogFiles();
    int error = 0;
    const common::OpenRecordRead read = common::readOpenRecord(state.openRecord, error);
    if (read == common::OpenRecordRead::ok) break;
    if (read == common::OpenRecordRead::readError) common::endWithReadError();
    common::unlockLogFiles();
    common::PromptLines lines = common::fileNotFoundLines("LOGS.TMP");
    common::askDriveAndPath(lines);
    common::normalColors();
  }

  if (const int code = recordCheckCode(state.openRecord, date, time)) showDateTimeError(code);

  // Read again: a clock set in a dialog is the one stamped.
  common::stampRecord(state.openRecord, common::kLogOffStamp, platform::readClock());
  common::normalColors();
  showEntryTotal();
  appendToPermanentLog();
  eraseOpenRecord();
}

void appendToPermanentLog() {
  bool alreadyThere = false;
  if (const int error = common::appendToPermanentLog(logOff().openRecord, alreadyThere)) {
    platform::fatalError(error);
  }
}

void eraseOpenRecord() {
  if (const int error = common::eraseOpenRecord()) platform::fatalError(error);
  common::unlockLogFiles();
}

}  // namespace logoff
