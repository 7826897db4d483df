#include <string>

#include "logoff/logoff.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/file_copy.h"
#include "platform/program.h"
#include "platform/screen.h"
#include "screens/clock_line.h"
#include "screens/directories.h"
#include "screens/frames.h"
#include "screens/log_files.h"
#include "screens/printer_dialog.h"

namespace logoff {

namespace {

constexpr int kTitleColor = 13;
constexpr int kAtNoteRow = 17;  // under no window

platform::Ending closedElsewhereEnding() {
  return screens::messageEnding(
      "LOGS.TMP changed meanwhile: the entry was closed elsewhere, nothing appended", 0);
}

// Under the lock: LOGS.TMP is still the file this run last read or wrote.
// The ending when it is not; the lock stays held when it is.
screens::Leave lockUnchangedOpenRecord(const LogOffState& state) {
  if (screens::Leave left = screens::lockLogFiles()) return left;
  screens::OpenRecordFile now;
  int error = 0;
  switch (const screens::OpenRecordRead read = screens::readOpenRecord(now, error)) {
    case screens::OpenRecordRead::ok:
      if (now.sameAs(state.openFile)) return {};
      return closedElsewhereEnding();
    case screens::OpenRecordRead::notOpened:
      return closedElsewhereEnding();
    case screens::OpenRecordRead::readError:
    case screens::OpenRecordRead::damaged:
    case screens::OpenRecordRead::refused:
      return screens::openRecordEnding(read, now, error);
  }
  return closedElsewhereEnding();
}

// LOGS.TMP read under the lock; the prompt for a missing one waits without it.
screens::Leave readOpenRecord(LogOffState& state) {
  for (;;) {
    if (screens::Leave left = screens::lockLogFiles()) return left;
    int error = 0;
    const screens::OpenRecordRead read = screens::readOpenRecord(state.openFile, error);
    screens::unlockLogFiles();
    if (read == screens::OpenRecordRead::ok) break;
    if (read != screens::OpenRecordRead::notOpened)
      return screens::openRecordEnding(read, state.openFile, error);
    screens::PromptLines lines = screens::fileNotFoundLines(
        platform::shownName(platform::suiteFileName(platform::SuiteRole::openEntry)));
    if (screens::askDriveAndPath(lines) == screens::PromptOutcome::leave)
      return screens::quitEnding();
    screens::normalColors();
  }
  state.openRecord = state.openFile.record;
  return {};
}

// The stamp goes to LOGS.TMP before anything is shown, so that a run that
// ends early leaves the entry with the total that was shown. It is written
// before LOGS.PRM is looked at: a log that cannot be read must not cost the
// entry its log-off time. Under the same lock LOGS.PRM cannot grow between
// the two, so its size is the one at the stamp; when it cannot be had, the
// stamp stays and the next LOG-OFF knows nothing of the size, as after a kill.
screens::Leave writeStampedRecord(LogOffState& state) {
  if (screens::Leave left = lockUnchangedOpenRecord(state)) return left;
  // An older run's note must not outlive a kill before this one's.
  screens::eraseStampNote();
  if (const int error = screens::writeOpenRecord(state.openRecord, &state.openFile))
    screens::logFileFailed(platform::SuiteRole::openEntry, error);
  if (const int error = screens::permanentLogRecords(state.recordsBefore))
    screens::logFileFailed(platform::SuiteRole::ledger, error);
  screens::writeStampNote(state.recordsBefore);
  screens::unlockLogFiles();
  return {};
}

}  // namespace

platform::Ending runLogOff(LogOffState& state) {
  screens::enterProgramDirectory();
  screens::startDisplay(screens::Program::logOff);
  showTitle();
  checkClockAtStartUp();
  screens::showClockLine();
  if (screens::Leave left = closeOpenRecord(state)) return *left;
  return screens::quitEnding();
}

void showTitle() {
  const screens::Display& d = screens::display();
  platform::window(1, 1, d.screenColumns, d.screenRows);
  platform::clrScr();
  screens::openAlertFrame(15, 20, 65, 23);
  platform::gotoXY(19, 1);
  platform::textColor(kTitleColor);
  platform::write("LOGOFF:   Ver 1.2a");
  screens::normalColors();
}

screens::Leave closeOpenRecord(LogOffState& state) {
  if (screens::waitForDiskSpace() == screens::PromptOutcome::leave) return screens::quitEnding();
  const platform::Stamp now = platform::readClock();
  if (screens::Leave left = readOpenRecord(state)) return left;
  // Stamped by a run that ended early: where its append may be, if known.
  state.recordsBefore = screens::stampNoteRecords();
  const AtRequest& at = state.at;
  if (!records::hasLogOffStamp(state.openRecord) && at.given) {
    // The time given is judged instead of the clock, and only warned of.
    platform::Stamp stamp;
    std::string refused;
    if (!atStampFor(at, state.openRecord, stamp, refused))
      return screens::messageEnding(refused, 2);
    if (const int code = recordCheckCode(state.openRecord, stamp)) showDateTimeWarning(code);
    state.openRecord.logOff = stamp;
    if (screens::Leave left = writeStampedRecord(state)) return left;
  } else if (!records::hasLogOffStamp(state.openRecord)) {
    if (const int code = recordCheckCode(state.openRecord, now)) showDateTimeError(code);
    // Read again: a clock set in a dialog is the one stamped.
    state.openRecord.logOff = platform::readClock();
    if (screens::Leave left = writeStampedRecord(state)) return left;
  } else if (at.given) {
    // An interrupted log-off keeps the stamp it showed.
    platform::window(1, 1, platform::kScreenColumns, platform::kScreenRows);
    platform::gotoXY(1, kAtNoteRow);
    platform::write("--at " + at.text + " is ignored: this entry's log-off was stamped already");
  }
  screens::normalColors();
  showEntryTotal(state.openRecord);
  if (screens::Leave left = lockUnchangedOpenRecord(state)) return left;
  appendToPermanentLog(state);
  eraseOpenRecord();
  screens::eraseStampNote();
  screens::unlockLogFiles();
  return {};
}

void appendToPermanentLog(const LogOffState& state) {
  bool alreadyThere = false;
  platform::LedgerRefusal refusal = platform::LedgerRefusal::none;
  if (const int error = screens::appendToPermanentLog(state.openRecord, state.recordsBefore,
                                                      alreadyThere, refusal))
    screens::logFileFailed(platform::SuiteRole::ledger, error, refusal);
}

void eraseOpenRecord() {
  if (const int error = screens::eraseOpenRecord())
    screens::logFileFailed(platform::SuiteRole::openEntry, error);
}

}  // namespace logoff
