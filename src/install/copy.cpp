// The copy step: every plain file of the source directory into the
// destination, each copied whole or named in the error summary.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "install/copy_plan.h"
#include "install/install.h"
#include "install/window_stack.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/file_copy.h"
#include "platform/host_names.h"
#include "platform/screen.h"
#include "platform/suite_table.h"

namespace install {

namespace {

using platform::write;
using platform::writeLn;

constexpr const char* kConfigFile = platform::suiteFileName(platform::SuiteRole::configuration);

// The text on the screen, and on standard error with the host's names.
void fail(InstallState& s, std::string shown, std::string onHost) {
  s.installFailed = true;
  s.installErrors.push_back({std::move(shown), std::move(onHost)});
}
void fail(InstallState& s, const std::string& text) {
  fail(s, text, platform::hostNameOfDosText(text));
}

// How far a file is, at the end of its "Copying" line: shown once the file
// has taken a second, then a few times a second.
class LineProgress {
 public:
  explicit LineProgress(long long size) : size_(size), start_(Clock::now()) {
    // Room for the figure on the line's own row.
    if (windowWidth() - platform::whereX() + 1 < kWidth + 1) writeLn();
    x_ = platform::whereX();
    y_ = platform::whereY();
  }
  void operator()(long long copied) {
    const Clock::time_point now = Clock::now();
    if (now - start_ < kFirst || (shown_ && now - drawn_ < kEvery)) return;
    draw(copied);
    drawn_ = now;
  }
  void finish() {
    if (shown_) draw(size_);
  }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr int kWidth = 5;
  static constexpr auto kFirst = std::chrono::seconds(1);
  static constexpr auto kEvery = std::chrono::milliseconds(250);

  static int windowWidth() {
    const platform::Screen& s = platform::screen();
    return s.winX2 - s.winX1 + 1;
  }
  void draw(long long copied) {
    const long long percent = size_ > 0 ? copied * 100 / size_ : 100;
    char figure[16];
    std::snprintf(figure, sizeof figure, " %3lld%%", percent);
    platform::gotoXY(x_, y_);
    write(figure);
    platform::gotoXY(x_, y_);
    platform::showScreen();
    shown_ = true;
  }

  long long size_;
  Clock::time_point start_, drawn_;
  int x_ = 1, y_ = 1;
  bool shown_ = false;
};

// Where the destination's file system does not tell case apart, two names
// are one file: a second source file would overwrite the first, and the
// name that gives way would be the copy itself.
bool sameFileAs(const std::string& directory, const std::string& name,
                const std::vector<std::string>& others) {
  for (const std::string& other : others)
    if (platform::sameEntryIn(directory, name, other)) return true;
  return false;
}

void copyOne(InstallState& s, const PlannedFile& file, std::vector<std::string>& written) {
  if (file.step == PlannedFile::Step::pass) {
    writeLn("Not Copying " + file.shown);
    return;
  }
  if (file.step == PlannedFile::Step::refuse) {
    writeLn("Not Copying " + file.shown + ", " + file.refusal);
    fail(s, "  " + file.shown + " not copied: " + file.refusal + ".",
         "  " + file.hostName + " not copied: " + file.refusal + ".");
    return;
  }
  if (sameFileAs(s.destinationPath, file.target, written)) {
    writeLn("Not Copying " + file.shown + ", the same file there as another");
    const std::string why = " not copied: the destination holds it as another file.";
    fail(s, "  " + file.shown + why, "  " + file.hostName + why);
    return;
  }
  write("Copying " + file.shown + " to " + joinPath(s.destinationPath, file.shown));
  LineProgress progress(file.size);
  // The line stands on the screen while its file is copied.
  (void)platform::keyPressed();
  platform::CopyProgress told;
  if (s.showProgress) told = [&progress](long long copied) { progress(copied); };
  const int error = platform::copyFileInto(s.sourceDirectory, file.hostName, s.destinationPath,
                                           file.target, told);
  if (error == 0) progress.finish();
  writeLn();
  if (error != 0) {
    const std::string why = std::string(" not copied: ") + platform::dosErrorText(error) + ".";
    fail(s, "  " + file.shown + why, "  " + file.hostName + why);
    writeLn("     File " + file.shown + " NOT copied: Error " + std::to_string(error));
    return;
  }
  writeLn("     File " + file.shown + " Completed");
  written.push_back(file.target);
  for (const std::string& old : file.givesWay) {
    if (sameFileAs(s.destinationPath, old, {file.target})) continue;
    if (int removed = platform::removeFileIn(s.destinationPath, old)) {
      const std::string why =
          std::string(") not removed: ") + platform::dosErrorText(removed) + ".";
      fail(s, "  " + platform::shownName(old) + " (now " + file.shown + why,
           "  " + old + " (now " + file.hostName + why);
    }
  }
}

void showSuccess(const InstallState& s) {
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

bool configPresent(const InstallState& state) {
  platform::FileSearch search;
  platform::FoundFile found;
  return platform::findFirst(joinPath(state.destinationPath, kConfigFile), false, search, found) ==
         0;
}

Stop askKeepConfig(InstallState& state) {
  openForm(state.windows, windows::kUpgrade);
  writeLn("A LOGS.CNF file aleady exists");
  writeLn();
  writeLn("Do you want to SAVE your copy of LOGS.CNF?");
  writeLn();
  writeLn("Y/y to Save your LOGS.CNF");
  writeLn("A/a or ESC to ABORT INSTALL");
  write("Any other key to continue ");
  const uint8_t key = platform::readAnswerKey();
  closeWindow(state.windows);
  if (key == 'A' || key == 'a' || isLeave(key)) return abortInstall(state.windows);
  state.keepConfig = key == 'Y' || key == 'y';
  return {};
}

Stop copyFiles(InstallState& s) {
  s.installFailed = false;
  s.installErrors.clear();
  // Nothing can be copied into a directory that cannot be used: said at
  // once, before any file is tried.
  if (int error = platform::changeDirectory(s.destinationPath))
    return failInstall(s, " Unable to find the directory", error);
  int error = platform::selectDrive(s.sourceDirectory[0] - 'A');
  if (error == 0) error = platform::changeDirectory(s.sourceDirectory);
  if (error != 0) return failInstall(s, " Unable to find the source directory", error);
  std::vector<platform::DirectoryEntry> source, destination;
  // A listing that fails is never an empty suite copied with success.
  if (int listed = platform::listDirectory(s.sourceDirectory, source))
    fail(s, "  Unable to list the source directory: " +
                std::string(platform::dosErrorText(listed)) + ".");
  // An unreadable destination hides only names that differ in case.
  (void)platform::listDirectory(s.destinationPath, destination);
  const std::vector<PlannedFile> plan = planCopy(source, destination, s.keepConfig);
  if (platform::directoryFree(s.destinationPath) <
      spaceNeeded(plan, platform::directoryBlockSize(s.destinationPath)))
    fail(s, "  Not enough space on destination drive.");
  openForm(s.windows, windows::kCopy);
  std::vector<std::string> written;
  for (const PlannedFile& file : plan) copyOne(s, file, written);
  // The finished window stands until the copy window closes.
  (void)platform::keyPressed();
  closeWindow(s.windows);
  // A key pressed during the copy must not answer what comes now unread.
  while (platform::keyPressed()) (void)platform::readAnswerKey();
  if (s.installFailed) {
    showErrorSummary(s, s.installErrors);
  } else {
    showSuccess(s);
  }
  return {};
}

}  // namespace install
