#include "screens/directories.h"

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/program.h"
#include "platform/screen.h"
#include "screens/frames.h"
#include "screens/sounds.h"

namespace screens {

namespace {

constexpr long long kMinimumFreeBytes = 1024;
constexpr int kDriveCount = 26;  // A to Z
constexpr int kPathInputLength = 79;

int driveOfLetter(char letter) {
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  return -1;
}

char letterOfDrive(int drive) {
  return static_cast<char>('A' + drive);
}

// Failing to make its directory current, the program cannot find its
// files: it ends.
void makeCurrent(const std::string& directory) {
  if (const int error = platform::makeCurrent(directory)) platform::fatalError(error);
}

void writeAt(int row, std::string_view text) {
  platform::gotoXY(1, row);
  platform::write(text);
}

// The current directory of a drive without its drive letter and colon.
std::string pathOfDrive(int drive) {
  const std::string full = platform::currentDirectory(drive);
  return full.size() > 2 ? full.substr(2) : std::string("\\");
}

void writeDriveAndPath(int drive, std::string_view path) {
  highlightColors();
  platform::write("DRIVE: ");
  platform::writeChar(static_cast<uint8_t>(letterOfDrive(drive)));
  platform::writeLn();
  platform::write(" PATH: ");
  platform::write(path);
  normalColors();
}

void openPromptFrame() {
  const Rect& r = form().promptFrame;
  openFrame(r.x1, r.y1, r.x2, r.y2, form().promptStyle);
}

// A typed path made current, as far as it can be, in its full form.
void changeToTypedPath(std::string typed) {
  if (form().typedPathFromRoot) typed = withLeadingBackslash(typed);
  const std::string full = platform::expandPath(typed);
  // A directory that cannot be made current is ignored: the caller's retry
  // fails again and the prompt comes back.
  (void)platform::changeDirectory(full.size() > 2 ? full.substr(2) : std::string("\\"));
}

// shown: the path the prompt showed first, that of the drive current then.
std::string askPathLine(int drive, const std::string& shown) {
  writeDriveAndPath(drive, shown);
  platform::writeLn();
  platform::writeLn("Enter new Path -- Return to keep the same path");
  platform::writeLn();
  return platform::readLine(kPathInputLength);
}

// The rest of the prompt once the drive is known: the drive selected, then
// (LOG-IN, LOG-OFF) the path, and the prompt's clean-up.
PromptOutcome askPathOnDrive(int driveIndex, const std::string& shown) {
  const ProgramForm& f = form();
  // An unmapped drive is not selected; the prompt then shows the drive that
  // stays current.
  (void)platform::selectDrive(driveIndex);
  driveIndex = platform::currentDrive();
  if (!f.promptAsksPath) return PromptOutcome::driveChosen;

  platform::clrScr();
  const std::string typed = askPathLine(driveIndex, shown);
  if (!typed.empty()) changeToTypedPath(typed);
  platform::window(f.promptCleanUp.x1, f.promptCleanUp.y1, f.promptCleanUp.x2, f.promptCleanUp.y2);
  platform::clrScr();
  return PromptOutcome::driveChosen;
}

}  // namespace

void enterProgramDirectory() {
  Directories& dirs = directories();
  dirs.startDirectory = platform::expandPath("");
  const std::string program = platform::programFilePath();
  const size_t slash = program.rfind('\\');
  dirs.programDirectory = slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
  makeCurrent(dirs.programDirectory);
}

bool diskHasRoom() {
  return platform::diskFree(platform::currentDrive()) >= kMinimumFreeBytes;
}

void showDiskFullAlarm() {
  if (!form().alarmBeforeDiskFull) return;
  openFrame(18, 6, 58, 16, FrameStyle::double_);
  playAlarm();
  normalColors();
}

PromptLines diskFullLines() {
  return {form().diskFullLine1, form().diskFullLine2, validDrivesLine(),
          "Press RETURN to ACCEPT the disk drive on line 1", "Disk Drive : :"};
}

PromptOutcome waitForDiskSpace() {
  while (!diskHasRoom()) {
    showDiskFullAlarm();
    const PromptOutcome outcome = askDriveAndPath(diskFullLines());
    if (outcome != PromptOutcome::driveChosen) return outcome;
  }
  return PromptOutcome::driveChosen;
}

PromptOutcome askDriveAndPath(const PromptLines& lines) {
  const ProgramForm& f = form();
  int driveIndex = platform::currentDrive();
  openPromptFrame();
  playCall();
  const std::string shown = pathOfDrive(driveIndex);
  writeDriveAndPath(driveIndex, shown);
  writeAt(3, lines[0]);
  writeAt(5, lines[1]);
  writeAt(6, lines[2]);
  writeAt(8, lines[3]);
  writeAt(11, lines[4]);
  platform::write("        Enter \"X\" to exit");
  if (f.altLChangesFile) {
    platform::writeLn();
    platform::write("Use ALT-L to change files ");
  }
  platform::gotoXY(13, 11);
  uint8_t key = platform::readKey();
  bool extended = false;
  if (key == 0) {
    // An extended key names no drive; its second code must not reach the
    // path input as a typed character.
    extended = true;
    key = platform::readKey();
    platform::writeChar(' ');
  } else if (key >= 32) {
    platform::writeChar(key);
  }
  if (extended && key == platform::key::kAltL && f.altLChangesFile) {
    platform::window(f.promptCleanUp.x1, f.promptCleanUp.y1, f.promptCleanUp.x2,
                     f.promptCleanUp.y2);
    platform::clrScr();
    return PromptOutcome::changeFile;
  }
  if (!extended && (key == 'X' || key == 'x')) {
    if (f.promptExit != PromptExit::giveBack) return PromptOutcome::leave;
    clearFullScreen();
    return PromptOutcome::exit;
  }
  if (!extended) {
    const int typed = driveOfLetter(static_cast<char>(key));
    if (typed >= 0) driveIndex = typed;
  }
  return askPathOnDrive(driveIndex, shown);
}

PromptOutcome resumeDriveAndPath(int drive) {
  // The clear at ALT-L took the frame away.
  openPromptFrame();
  return askPathOnDrive(drive, pathOfDrive(drive));
}

bool askNewPath() {
  openPromptFrame();
  const int drive = platform::currentDrive();
  const std::string typed = askPathLine(drive, pathOfDrive(drive));
  if (typed.empty()) return false;
  changeToTypedPath(typed);
  platform::window(1, 1, platform::kScreenColumns, platform::kScreenRows);
  return true;
}

PromptOutcome askValidDrive() {
  return askDriveAndPath({"", "", validDrivesLine(),
                          "Press RETURN to ACCEPT the disk drive on line 1", "Disk Drive : :"});
}

std::string validDrivesLine() {
  std::string letters;
  for (int drive = 0; drive < kDriveCount; ++drive) {
    if (!platform::driveMapped(drive)) continue;
    if (!letters.empty()) letters += '/';
    letters += letterOfDrive(drive);
  }
  return "Valid Drives:  " + letters + " ";
}

PromptLines fileNotFoundLines(std::string_view fileName) {
  return {std::string(fileName) + " File Not found.", "Please insert the correct disk",
          validDrivesLine(), "Press RETURN to ACCEPT the disk drive on line 1", "Disk Drive : :"};
}

std::string withLeadingBackslash(std::string_view path) {
  if (!path.empty() && path.front() == '\\') return std::string(path);
  return "\\" + std::string(path);
}

}  // namespace screens
