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

[[noreturn]] void endClosedElsewhere() {
  common::endWithMessage(
      "LOGS.TMP changed meanwhile: the entry was closed elsewhere, nothing appended", 0);
}

// Under the lock: LOGS.TMP is still the file this run last read or wrote.
// Ends the program when it is not; the lock stays held when it is.
void lockUnchangedOpenRecord() {
  LogOffState& state = logOff();
  common::lockLogFiles();
  common::OpenRecordFile now;
  int error = 0;
  switch (common::readOpenRecord(now, error)) {
    case common::OpenRecordRead::ok:
      if (now.sameAs(state.openFile)) return;
      endClosedElsewhere();
    case common::OpenRecordRead::notOpened:
      endClosedElsewhere();
    case common::OpenRecordRead::readError:
      common::endWithReadError();
    case common::OpenRecordRead::damaged:
      common::endWithDamagedOpenRecord(now.fault);
  }
  endClosedElsewhere();
}

// LOGS.TMP read under the lock; the prompt for a missing one waits without it.
void readOpenRecord() {
  LogOffState& state = logOff();
  for (;;) {
    common::lockLogFiles();
    int error = 0;
    const common::OpenRecordRead read = common::readOpenRecord(state.openFile, error);
    common::unlockLogFiles();
    if (read == common::OpenRecordRead::ok) break;
    if (read == common::OpenRecordRead::readError) common::endWithReadError();
    if (read == common::OpenRecordRead::damaged) {
      common::endWithDamagedOpenRecord(state.openFile.fault);
    }
    common::PromptLines lines = common::fileNotFoundLines("LOGS.TMP");
    common::askDriveAndPath(lines);
    common::normalColors();
  }
  state.openRecord = state.openFile.record;
}

// The stamp goes to LOGS.TMP before anything is shown, so that a run that
// ends early leaves the entry with the total that was shown. It is written
// before LOGS.PRM is looked at: a log that cannot be read must not cost the
// entry its log-off time. Under the same lock LOGS.PRM cannot grow between
// the two, so its size is the one at the stamp; when it cannot be had, the
// stamp stays and the next LOG-OFF knows nothing of the size, as after a kill.
void writeStampedRecord() {
  LogOffState& state = logOff();
  lockUnchangedOpenRecord();
  if (const int error = common::writeOpenRecord(state.openRecord, &state.openFile)) {
    platform::fatalError(error, "LOGS.TMP");
  }
  if (const int error = common::permanentLogRecords(state.recordsBefore)) {
    platform::fatalError(error, "LOGS.PRM");
  }
  common::unlockLogFiles();
}

}  // namespace

LogOffState& logOff() {
  static LogOffState state;
  return state;
}

void runLogOff() {
  common::enterProgramDirectory();
  common::startDisplay(common::Program::logOff);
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
  readOpenRecord();
  state.recordsBefore = -1;
  if (!records::hasLogOffStamp(state.openRecord)) {
    if (const int code = recordCheckCode(state.openRecord, date, time)) showDateTimeError(code);
    // Read again: a clock set in a dialog is the one stamped.
    common::stampRecord(state.openRecord, common::kLogOffStamp, platform::readClock());
    writeStampedRecord();
  }
  common::normalColors();
  showEntryTotal();
  lockUnchangedOpenRecord();
  appendToPermanentLog();
  eraseOpenRecord();
  common::unlockLogFiles();
}

void appendToPermanentLog() {
  const LogOffState& state = logOff();
  bool alreadyThere = false;
  if (const int error =
          common::appendToPermanentLog(state.openRecord, state.recordsBefore, alreadyThere)) {
    platform::fatalError(error, "LOGS.PRM");
  }
}

void eraseOpenRecord() {
  if (const int error = common::eraseOpenRecord()) platform::fatalError(error, "LOGS.TMP");
}

}  // namespace logoff
