#include "logon/flow.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "logon/flow_internal.h"
#include "logon/pick.h"
#include "logon/state.h"
#include "platform/dos.h"
#include "platform/program.h"
#include "platform/report_file.h"
#include "platform/screen.h"
#include "platform/shared_suite.h"
#include "platform/suite_table.h"
#include "screens/directories.h"
#include "screens/frames.h"
#include "screens/log_files.h"
#include "screens/mouse.h"

namespace logon {

namespace {

constexpr const char* kDesktopBatchFile =
    platform::suiteFileName(platform::SuiteRole::desktopCommands);
constexpr int kDesktopExitCode = 5;

void writeTitleLine(int row, std::string_view text) {
  platform::gotoXY((50 - static_cast<int>(text.size())) / 2, row);
  platform::write(text);
}

const Entry& selectedEntry(const std::array<Entry, records::kListEntries>& list, int selected) {
  return list[std::clamp(selected, 1, records::kListEntries) - 1];
}

void stampOpenRecord(LogOnState& st) {
  records::LogRecord& r = st.openRecordOut;
  r = records::LogRecord{};
  // As text: a length byte of a damaged configuration beyond its capacity
  // would make an entry that LOG-OFF refuses.
  r.name.assign(selectedEntry(st.nameList, st.selectedName).str());
  r.use.assign(selectedEntry(st.useList, st.selectedUse).str());
  r.comment.assign(st.commentText);
  r.logOn = platform::readClock();
}

}  // namespace

platform::Ending runLogIn() {
  LogOnState st;
  // Exit code 5 tells the calling batch file to run LOGS1.BAT; a file error
  // 5 must not.
  platform::reserveExitCode(kDesktopExitCode);
  screens::initMouse();
  screens::enterProgramDirectory();
  screens::startDisplay(screens::Program::logIn);
  screens::normalColors();
  st.configFileName = configFileNameFromArguments(platform::programArguments());

  showLogOnTitle();
  screens::normalColors();
  checkClockAndShow();
  // One configuration file after another: each one loaded from a prompt
  // shows its pick screen, until the run ends.
  Next next = checkStillLoggedOn(st);
  while (next.kind != Next::Kind::leave) next = pickSequence(st);
  return next.ending;
}

void showLogOnTitle() {
  const screens::Display& d = screens::display();
  platform::window(1, 1, d.screenColumns, d.screenRows);
  platform::clrScr();
  screens::openFrame(15, 20, 65, 24, screens::FrameStyle::double_);
  platform::textColor(13);
  writeTitleLine(1, "TALLIX Ver 2.0");
  writeTitleLine(2, "Part of TALLIX:");
  screens::normalColors();
}

Next pickSequence(LogOnState& st) {
  checkClockAndShow();
  st.selectedName = 1;
  st.selectedUse = 1;
  drawPickScreen(st);
  drawKeyLegend();
  return runPickLoop(st);
}

Next askDriveAndPath(LogOnState& st, const screens::PromptLines& lines) {
  screens::PromptOutcome outcome = screens::askDriveAndPath(lines);
  for (;;) {
    switch (outcome) {
      case screens::PromptOutcome::leave:
        return Next::leave(screens::quitEnding());
      case screens::PromptOutcome::changeFile: {
        const int drive = platform::currentDrive();
        drawKeyLegend();
        if (Next next = askNewConfigFile(st); !next.goesOn()) return next;
        if (st.progress.configLoaded) return Next::pickAgain();
        // Without a configuration there is no pick screen to show: the
        // prompt goes on and its caller tries its file again.
        outcome = screens::resumeDriveAndPath(drive);
        break;
      }
      case screens::PromptOutcome::driveChosen:
      case screens::PromptOutcome::exit:
        drawKeyLegend();
        return Next::goOn();
    }
  }
}

Next waitForDiskSpace(LogOnState& st) {
  while (!screens::diskHasRoom()) {
    screens::showDiskFullAlarm();
    if (Next next = askDriveAndPath(st, screens::diskFullLines()); !next.goesOn()) return next;
  }
  return Next::goOn();
}

Next acceptEntry(LogOnState& st, bool /*acceptedInComment*/, bool noDesktop) {
  if (!checkOtherEntries(st)) return Next::goOn();
  screens::OpenRecordFile written;
  if (Next next = writeOpenRecord(st, written); !next.goesOn()) return next;
  if (!noDesktop && st.desktopCommands.chars[0] == 'Y')
    return Next::leave(writeDesktopBatch(st, written));
  showLoggedOn(st);
  return Next::leave({0, platform::ScreenLeft::asDrawn, screens::directories().startDirectory});
}

void showLoggedOn(LogOnState& st) {
  const records::LogRecord& r = st.openRecordOut;
  auto shown = [](std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
  };
  const screens::Display& d = screens::display();
  platform::window(1, 1, d.screenColumns, d.screenRows);
  platform::clrScr();
  // What the entry says, left standing above the shell's next line.
  platform::gotoXY(1, d.screenRows - 1);
  platform::write(shown(r.name.str()) + " is logged on for " + shown(r.use.str()) + ".");
  platform::gotoXY(1, d.screenRows);
}

namespace {

// A log-on that failed half-way leaves no entry: the next LOG-IN would
// take it for somebody still logged on. Only the entry this run wrote, if
// nobody has changed it since, is taken back. Ends the program through
// platform::fatalError.
void withdrawAndFail(const screens::OpenRecordFile& written, int error) {
  if (!screens::lockLogFiles()) {
    screens::OpenRecordFile now;
    int readError = 0;
    if (screens::readOpenRecord(now, readError) == screens::OpenRecordRead::ok &&
        now.sameAs(written))
      (void)screens::eraseOpenRecord();
    screens::unlockLogFiles();
  }
  platform::fatalError(error);
}

}  // namespace

Next writeOpenRecord(LogOnState& st, screens::OpenRecordFile& written) {
  // Another terminal may have logged on since the check: its entry is not
  // replaced but offered to LOG-OFF, as at start-up.
  for (;;) {
    if (Next next = waitForDiskSpace(st); !next.goesOn()) return next;
    if (screens::Leave left = screens::lockLogFiles()) return Next::leave(*left);
    screens::OpenRecordFile existing;
    int readError = 0;
    const screens::OpenRecordRead read = screens::readOpenRecord(existing, readError);
    if (read == screens::OpenRecordRead::notOpened) break;
    screens::unlockLogFiles();
    if (read != screens::OpenRecordRead::ok)
      return Next::leave(screens::openRecordEnding(read, existing, readError));
    if (Next next = offerLogOff(existing.record); !next.goesOn()) return next;
  }
  stampOpenRecord(st);
  if (const int error = screens::writeOpenRecord(st.openRecordOut, &written))
    screens::logFileFailed(platform::SuiteRole::openEntry, error);
  screens::unlockLogFiles();
  return Next::goOn();
}

platform::Ending writeDesktopBatch(LogOnState& st, const screens::OpenRecordFile& written) {
  // The suite's own file: a link planted under its name is replaced.
  platform::OutputFile file;
  // In a shared suite the member's own, beside the member's open entry.
  int error = platform::sharedSuite().shared
                  ? file.createSuiteHost(screens::logFileHost(platform::SuiteRole::desktopCommands),
                                         platform::ownFileMode())
                  : file.createSuiteFile(kDesktopBatchFile);
  const std::string text = desktopBatchText(st.desktopCommands, st.selectedUse);
  if (!error) error = file.write(text.data(), text.size());
  if (!error) error = file.commit();
  if (error) {
    file.discard();
    withdrawAndFail(written, error);
  }
  showLoggedOn(st);
  return {kDesktopExitCode, platform::ScreenLeft::asDrawn, screens::directories().startDirectory};
}

}  // namespace logon
