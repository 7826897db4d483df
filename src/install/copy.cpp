// The copy step: every plain file of the source directory into the
// destination, each copied whole or named in the error summary.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "install/install.h"
#include "install/window_stack.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/file_copy.h"
#include "platform/screen.h"

namespace install {

namespace {

using platform::write;
using platform::writeLn;

constexpr const char* kConfigFile = "LOGS.CNF";

// The data of a suite in use: copied, an entry would be billed twice or an
// open one closed twice; overwritten, the destination's log would be lost.
constexpr std::array<const char*, 7> kSuiteData = {"LOGS.TMP", "LOGS.PRM", "LOGS1.BAT", "LOGS.LCK",
                                                   "LOGS.CLK", "LOGS.TM$", "LOGS.AUD"};

bool isSuiteData(const std::string& name) {
  return std::find(kSuiteData.begin(), kSuiteData.end(), name) != kSuiteData.end();
}

struct SourceFile {
  std::string name;  // DOS form, upper-cased
  long long size = 0;
  bool wanted = false;  // false: passed over with "Not Copying"
};

// Every plain file of the source, the first entry of the search included;
// directories (and devices, FIFOs) are passed over.
std::vector<SourceFile> sourceFiles(const InstallState& s) {
  std::vector<SourceFile> files;
  platform::FileSearch search;
  platform::FoundFile found;
  for (int error = platform::findFirst(joinPath(s.sourceDirectory, "*.*"), true, search, found);
       error == 0; error = platform::findNext(search, found)) {
    if (found.directory || !platform::plainFile(joinPath(s.sourceDirectory, found.name))) continue;
    const bool kept = isSuiteData(found.name) || (s.keepConfig && found.name == kConfigFile);
    files.push_back({found.name, found.size, !kept});
  }
  return files;
}

void append(std::string_view text) {
  state().installErrors += text;
}

}  // namespace

bool configPresent() {
  platform::FileSearch search;
  platform::FoundFile found;
  return platform::findFirst(joinPath(state().destinationPath, kConfigFile), false, search,
                             found) == 0;
}

void askKeepConfig() {
  openForm(windows::kUpgrade);
  writeLn("A LOGS.CNF file aleady exists");
  writeLn();
  writeLn("Do you want to SAVE your copy of LOGS.CNF?");
  writeLn();
  writeLn("Y/y to Save your LOGS.CNF");
  writeLn("A/a or ESC to ABORT INSTALL");
  write("Any other key to continue ");
  const uint8_t key = platform::readAnswerKey();
  closeWindow();
  if (key == 'A' || key == 'a' || key == platform::key::kEscape) abortInstall();
  state().keepConfig = key == 'Y' || key == 'y';
}

namespace {

void copyOne(const SourceFile& file) {
  InstallState& s = state();
  if (!file.wanted) {
    writeLn("Not Copying " + file.name);
    return;
  }
  writeLn("Copying " + file.name + " to " + joinPath(s.destinationPath, file.name));
  const int error =
      platform::copyFileInto(joinPath(s.sourceDirectory, file.name), s.destinationPath);
  if (error != 0) {
    s.installFailed = true;
    append("  " + file.name + " not copied: " + platform::dosErrorText(error) + ".");
    writeLn("     File " + file.name + " NOT copied: Error " + std::to_string(error));
  } else {
    writeLn("     File " + file.name + " Completed");
  }
}

void showSuccess() {
  const InstallState& s = state();
  platform::gotoXY(1, 4);
  writeLn("All files are successfully copied to " + s.destinationPath);
  if (s.keepConfig) {
    writeLn("Run TALLIX or LOG-IN as you did before");
  } else {
    writeLn("You will have to run TALLYCFG to set up your configuration files");
    writeLn("See the Configuration section of the manual");
  }
  writeLn();
  writeLn("Thank You for installing TALLIX:");
  writeLn();
  write("Press any key to continue ");
  (void)platform::readAnswerKey();
}

}  // namespace

void showErrorSummary(std::string_view errors) {
  platform::clrScr();
  openForm(windows::kErrorSummary);
  platform::gotoXY(5, 5);
  writeLn("An ERROR occured during the installation process");
  writeLn("The following are the error messages");
  writeLn();
  writeLn(errors);
  writeLn();
  writeLn("See INSTALLATION in the manual");
  write("Press any key to continue ");
  (void)platform::readAnswerKey();
  closeWindow();
}

void copyFiles() {
  InstallState& s = state();
  s.installFailed = false;
  s.installErrors.clear();
  // Nothing can be copied into a directory that cannot be used: said at
  // once, before any file is tried.
  if (int error = platform::changeDirectory(s.destinationPath))
    failInstall(" Unable to find the directory", error);
  int error = platform::selectDrive(s.sourceDirectory[0] - 'A');
  if (error == 0) error = platform::changeDirectory(s.sourceDirectory);
  if (error != 0) failInstall(" Unable to find the source directory", error);
  const std::vector<SourceFile> files = sourceFiles(s);
  long long total = 0;
  for (const SourceFile& f : files)
    if (f.wanted) total += f.size;
  if (platform::directoryFree(s.destinationPath) < total) {
    s.installFailed = true;
    append("  Not enough space on destination drive.");
  }
  openForm(windows::kCopy);
  for (const SourceFile& f : files) {
    copyOne(f);
    // Shows the window file by file in the terminal.
    (void)platform::keyPressed();
  }
  closeWindow();
  // A key pressed during the copy must not answer what comes now unread.
  while (platform::keyPressed()) (void)platform::readAnswerKey();
  if (s.installFailed) {
    showErrorSummary(s.installErrors);
  } else {
    showSuccess();
  }
}

}  // namespace install
