#include "logon/flow.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/directories.h"
#include "common/frames.h"
#include "common/log_files.h"
#include "common/mouse.h"
#include "logon/flow_internal.h"
#include "logon/pick.h"
#include "logon/state.h"
#include "platform/dos.h"
#include "platform/program.h"
#include "platform/report_file.h"
#include "platform/screen.h"
#include "platform/suite_table.h"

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
  common::stampRecord(r, common::kLogOnStamp, platform::readClock());
}

}  // namespace

void runLogIn() {
  // Exit code 5 tells the calling batch file to run LOGS1.BAT; a file error
  // 5 must not.
  platform::reserveExitCode(kDesktopExitCode);
  common::initMouse();
  common::enterProgramDirectory();
  common::startDisplay(common::Program::logIn);
  LogOnState& st = logOn();
  st.commentText.clear();
  common::normalColors();
  st.nameCount = 0;
  st.useCount = 0;
  st.selectedName = 1;
  st.selectedUse = 1;
  st.configFileName = configFileNameFromArguments(platform::programArguments());
  common::setLogInPromptHooks({loadNewFileFromPrompt, drawKeyLegend});

  showLogOnTitle();
  common::normalColors();
  checkClockAndShow();
  checkStillLoggedOn();
  pickSequence();
}

void showLogOnTitle() {
  const common::Display& d = common::display();
  platform::window(1, 1, d.screenColumns, d.screenRows);
  platform::clrScr();
  common::openFrame(15, 20, 65, 24, common::FrameStyle::double_);
  platform::textColor(13);
  writeTitleLine(1, "TALLIX Ver 2.0");
  writeTitleLine(2, "Part of TALLIX:");
  common::normalColors();
}

void pickSequence() {
  LogOnState& st = logOn();
  checkClockAndShow();
  st.selectedName = 1;
  st.selectedUse = 1;
  drawPickScreen();
  drawKeyLegend();
  runPickLoop();
}

void loadNewFileFromPrompt() {
  askNewConfigFile();
  // Without a configuration there is no pick screen to show: the prompt
  // goes on and its caller tries its file again.
  if (loadProgress().configLoaded) pickSequence();
}

void acceptEntry(bool /*acceptedInComment*/, bool noDesktop) {
  if (!checkOtherEntries()) return;
  writeOpenRecord();
  if (!noDesktop && logOn().desktopCommands.chars[0] == 'Y') writeDesktopBatch();
  common::returnToStartDirectory();
  common::exitProgram();
}

void writeOpenRecord() {
  LogOnState& st = logOn();
  // Another terminal may have logged on since the check: its entry is not
  // replaced but offered to LOG-OFF, as at start-up.
  for (;;) {
    common::waitForDiskSpace();
    common::lockLogFiles();
    common::OpenRecordFile existing;
    int readError = 0;
    const common::OpenRecordRead read = common::readOpenRecord(existing, readError);
    if (read == common::OpenRecordRead::notOpened) break;
    common::unlockLogFiles();
    if (read == common::OpenRecordRead::readError) common::endWithReadError();
    if (read == common::OpenRecordRead::damaged) common::endWithDamagedOpenRecord(existing.fault);
    offerLogOff(existing.record);
  }
  stampOpenRecord(st);
  if (const int error = common::writeOpenRecord(st.openRecordOut)) platform::fatalError(error);
  common::unlockLogFiles();
}

void writeDesktopBatch() {
  const LogOnState& st = logOn();
  // The suite's own file: a link planted under its name is replaced.
  platform::OutputFile file;
  if (const int error = file.createSuiteFile(kDesktopBatchFile)) platform::fatalError(error);
  const std::string text = desktopBatchText(st.desktopCommands, st.selectedUse);
  if (const int error = file.write(text.data(), text.size())) platform::fatalError(error);
  if (const int error = file.commit()) platform::fatalError(error);
  const common::Display& d = common::display();
  platform::window(1, 1, d.screenColumns, d.screenRows);
  platform::clrScr();
  platform::gotoXY(1, d.screenRows);
  common::returnToStartDirectory();
  platform::endProgram(kDesktopExitCode);
}

}  // namespace logon
