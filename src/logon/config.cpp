#include <array>
#include <cstdint>

#include "logon/flow.h"
#include "logon/flow_internal.h"
#include "logon/state.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/file_copy.h"
#include "platform/program.h"
#include "platform/screen.h"
#include "records/config_record.h"
#include "screens/directories.h"
#include "screens/frames.h"

namespace logon {

namespace {

// Polls of about 10 ms each between two tries of an open that no prompt
// covers.
constexpr int kRetryPolls = 100;

// Access denied has no case of its own and shares the default text with codes not listed here.
const char* openErrorMessage(int code) {
  switch (code) {
    case platform::dosError::kFileNotFound:
      return "Configuration File not Found";
    case platform::dosError::kPathNotFound:
      return "File not in this directory";
    case platform::dosError::kTooManyFiles:
      return " Too many files open";
    case platform::dosError::kNoMemory:
      return " Not enought memory";
    case platform::dosError::kReadError:
      return " Disk read error";
    case platform::dosError::kWriteError:
      return " Disk write error";
    case platform::dosError::kWriteProtected:
      return " Disk is write protected";
    case platform::dosError::kDriveNotReady:
      return " Drive not ready";
    default:
      return "Access DENIED";
  }
}

// These codes can be cured by another drive, path or file, so they get the drive prompt; the
// others go to retryOrExit.
bool promptsForDisk(int code) {
  return code == platform::dosError::kFileNotFound || code == platform::dosError::kPathNotFound ||
         code == platform::dosError::kAccessDenied;
}

// Some open errors (too many files open, not enough memory) never clear by
// themselves: the retry goes on about once a second, and "X" leaves as it
// does in the drive prompt.
Next retryOrExit() {
  platform::gotoXY(1, 2);
  platform::write("Enter \"X\" to exit");
  for (int poll = 0; poll < kRetryPolls; ++poll) {
    if (!platform::keyPressed()) continue;
    const uint8_t key = platform::readAnswerKey();
    if (key == 'X' || key == 'x') return Next::leave(screens::quitEnding());
    break;
  }
  return Next::goOn();
}

Next showOpenError(LogOnState& st, int code) {
  // A directory, a pipe or a device of that name is no missing file.
  const std::string kind = code == platform::dosError::kAccessDenied
                               ? platform::entryKindOf(platform::hostDirectoryOf(st.configFileName))
                               : std::string();
  screens::openFrame(2, 3, 31, 4, screens::FrameStyle::double_);
  screens::highlightColors();
  platform::write(kind.empty() ? openErrorMessage(code) : "Not a Configuration File");
  screens::normalColors();
  if (!promptsForDisk(code)) return retryOrExit();
  platform::writeLn();
  screens::PromptLines lines = screens::fileNotFoundLines(st.configFileName);
  if (!kind.empty()) lines[0] = st.configFileName + " is " + kind + ".";
  if (Next next = askDriveAndPath(st, lines); !next.goesOn()) return next;
  if (Next next = waitForDiskSpace(st); !next.goesOn()) return next;
  checkClockAndShow();
  return Next::goOn();
}

void resetLists(LogOnState& st) {
  const Entry blanks = Entry::of("        ");
  st.nameList.fill(blanks);
  st.useList.fill(blanks);
  st.nameCount = 0;
  st.useCount = 0;
}

void takeRecord(LogOnState& st, const records::ConfigRecord& record) {
  st.nameList = record.names;
  st.useList = record.uses;
  st.passwordField = record.passwordField;
  st.desktopCommands = record.desktopCommands;
  st.nameCount = records::entriesInUse(st.nameList);
  st.useCount = records::entriesInUse(st.useList);
  // The right edges follow the counts at nine columns an entry: two names give 26, an empty list
  // gives 8. They must be set again whenever the counts change.
  st.namesRight = 9 * st.nameCount + 8;
  st.usesRight = 9 * st.useCount + 8;
}

}  // namespace

Next loadConfiguration(LogOnState& st) {
  LoadProgress& progress = st.progress;
  progress.configLoaded = false;
  for (;;) {
    platform::DosFile file;
    if (const int error = platform::openFile(file, st.configFileName, platform::OpenMode::read)) {
      if (Next next = showOpenError(st, error); !next.goesOn()) return next;
      continue;
    }
    resetLists(st);
    std::array<uint8_t, records::kConfigRecordSize> bytes{};
    // A file shorter than one record is a read error (100).
    if (const int error = platform::readBytes(file, bytes.data(), bytes.size())) {
      platform::fatalError(error);
    }
    if (const int error = platform::closeFile(file)) platform::fatalError(error);
    const records::ConfigRecord record = records::decodeConfigRecord(bytes.data());

    const int loadsBefore = progress.loadsCompleted;
    if (record.passwordField.chars[0] == 'Y') {
      st.passwordField = record.passwordField;
      if (Next next = askPassword(st); !next.goesOn()) return next;
    }
    // A switch of file in the password prompt has loaded the other file.
    if (progress.loadsCompleted == loadsBefore) takeRecord(st, record);
    ++progress.loadsCompleted;
    progress.configLoaded = true;
    return Next::goOn();
  }
}

}  // namespace logon
