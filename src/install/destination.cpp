// Where the suite goes: the destination from the command line or typed,
// confirmed, and created when it is missing.
#include <cctype>

#include "install/install.h"
#include "install/window_stack.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/file_copy.h"
#include "platform/host_names.h"
#include "platform/program.h"
#include "platform/screen.h"
#include "platform/text_parts.h"

namespace install {

namespace {

using platform::write;
using platform::writeLn;

// Longer than any host path, so that nothing typed is cut: a cut path can
// name another directory.
constexpr int kTypedPathLength = 4096;

bool isYes(uint8_t key) {
  return key == 'Y' || key == 'y';
}

Stop askDestination(InstallState& s) {
  openForm(s.windows, windows::kPathEntry);
  write("Enter a Drive and Path ");
  std::string typed;
  if (!platform::readLineOrLeave(kTypedPathLength, typed)) return abortInstall(s.windows);
  s.destinationGiven = platform::trimmed(typed);
  s.destinationPath = normalisePath(typed);
  platform::FileSearch search;
  platform::FoundFile found;
  // A file of that name is asked about once the path is confirmed.
  if (platform::findFirst(s.destinationPath, true, search, found) == 0 && found.directory) {
    if (int error = platform::changeDirectory(s.destinationPath))
      return failInstall(s, " Unable to find the directory", error);
  }
  closeWindow(s.windows);
  return {};
}

// The path and, where the drive map puts it somewhere else than the DOS
// path reads, the host directory it stands for.
void showPath(const InstallState& s) {
  const std::string& path = s.destinationPath;
  writeLn("DRIVE/PATH: " + path);
  // As typed, a directory still to be made keeps its case, as it is made.
  const std::string host = platform::dosTextOfHostName(
      platform::hostDirectoryOf(s.destinationGiven.empty() ? path : s.destinationGiven));
  std::string plain = path.size() > 2 ? path.substr(2) : std::string();
  for (char& c : plain) c = c == '\\' ? '/' : c;
  if (!host.empty() && platform::dosUpperText(host) != platform::dosUpperText(plain))
    writeLn("that is " + host);
}

// A mistyped path that names a file: said, then asked again.
bool destinationIsAFile(InstallState& s) {
  platform::FileSearch search;
  platform::FoundFile found;
  if (platform::findFirst(s.destinationPath, true, search, found) != 0 || found.directory ||
      s.destinationPath.size() <= 3)
    return false;
  openForm(s.windows, windows::kNotADirectory, s.destinationPath);
  writeLn("That is a file, not a directory.");
  writeLn("Enter the path of a directory.");
  write("Press any key to continue ");
  (void)platform::readAnswerKey();
  closeWindow(s.windows);
  return true;
}

// confirmed false when the path is to be asked again.
Stop ensureDestination(InstallState& s, bool& confirmed) {
  confirmed = false;
  if (platform::keyPressed()) (void)platform::readAnswerKey();
  platform::FileSearch search;
  platform::FoundFile found;
  const int error = platform::findFirst(s.destinationPath, true, search, found);
  const bool root = s.destinationPath.size() <= 3;
  if (error == platform::dosError::kPathNotFound || error == platform::dosError::kInvalidDrive) {
    openForm(s.windows, windows::kParentMissing, s.destinationPath);
    writeLn("You can not create a new drive at this point ");
    writeLn("Or you can not create a double directory");
    write("Press any key to continute");
    (void)platform::readAnswerKey();
    return abortInstall(s.windows, 1);
  }
  if ((error == platform::dosError::kFileNotFound || error == platform::dosError::kNoMoreFiles) &&
      !root) {
    openForm(s.windows, windows::kCreateQuestion, s.destinationPath);
    write("Do you want ");
    write(s.destinationPath);
    writeLn(" Created? ");
    write("Y/y or N/n ");
    const uint8_t key = platform::readAnswerKey();
    closeWindow(s.windows);
    if (!isYes(key)) return abortInstall(s.windows);
    if (int made = platform::makeDirectory(s.destinationGiven))
      return failInstall(s, " Unable to create the directory", made);
    confirmed = true;
    return {};
  }
  confirmed = !destinationIsAFile(s);
  return {};
}

// Asked again until the answer is Y (or ESC).
Stop confirmDestination(InstallState& s) {
  for (;;) {
    if (Stop stop = askDestination(s)) return stop;
    openForm(s.windows, windows::kConfirmation);
    writeLn("ESC - to exit");
    showPath(s);
    write("Is this correct? Y/N ");
    const uint8_t key = platform::readAnswerKey();
    if (isLeave(key)) return abortInstall(s.windows);
    bool confirmed = false;
    if (isYes(key)) {
      if (Stop stop = ensureDestination(s, confirmed)) return stop;
    }
    closeWindow(s.windows);
    if (confirmed) return {};
  }
}

}  // namespace

std::string normalisePath(std::string_view text) {
  std::string full = platform::expandPath(platform::trimmed(text));
  // Only a drive's root keeps its backslash: "C:\" but "C:\LOGS".
  if (full.size() > 3 && full.back() == '\\') full.pop_back();
  return full;
}

std::string joinPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (path.empty() || path.back() != '\\') path += '\\';
  return path + std::string(name);
}

Stop getDestination(InstallState& s) {
  const auto& arguments = platform::programArguments();
  if (arguments.empty()) {
    openForm(s.windows, windows::kMissingDestination);
    writeLn("You did not enter a drive or path.");
    writeLn("Install does not know where to install");
    writeLn("the program files.");
    writeLn("For example C:\\LOGS");
    if (Stop stop = askDestination(s)) return stop;
    closeWindow(s.windows);
  } else {
    // The argument is a host name, the screen's and the typed path DOS text.
    const std::string given = platform::dosTextOfHostName(arguments[0]);
    s.destinationGiven = platform::trimmed(given);
    s.destinationPath = normalisePath(given);
  }
  openForm(s.windows, windows::kConfirmation);
  writeLn("ESC to Exit");
  writeLn("Original path " + s.sourceDirectory);
  showPath(s);
  write("Is this correct? Y/N ");
  const uint8_t key = platform::readAnswerKey();
  if (isLeave(key)) return abortInstall(s.windows);
  bool confirmed = false;
  if (isYes(key)) {
    if (Stop stop = ensureDestination(s, confirmed)) return stop;
  }
  closeWindow(s.windows);
  if (!confirmed) {
    if (Stop stop = confirmDestination(s)) return stop;
  }
  // Copying a file onto itself destroys it: the same directory under
  // another name (a drive, case, a symbolic link) is refused too.
  if (platform::sameEntry(s.destinationPath, s.sourceDirectory)) {
    openForm(s.windows, windows::kSameDirectory);
    writeLn("DRIVE/PATH: " + s.destinationPath);
    writeLn("is the directory INSTALL was started from.");
    writeLn("The files can not be copied onto themselves.");
    write("Press any key to continue ");
    (void)platform::readAnswerKey();
    return abortInstall(s.windows, 1);
  }
  return {};
}

}  // namespace install
