// INSTALL from start to end: the title bar, the main window, the
// destination, the configuration question and the copy.
#include "install/install.h"
#include "install/window_stack.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/host_names.h"
#include "platform/program.h"
#include "platform/screen.h"

namespace install {

namespace {

constexpr uint8_t kTitleBar = 0x70;  // black on light grey

// The directory of the running program; a root keeps its backslash.
std::string programDirectoryOf(const std::string& programFile) {
  const size_t slash = programFile.rfind('\\');
  if (slash == std::string::npos) return programFile;
  return programFile.substr(0, slash <= 2 ? 3 : slash);
}

void showInstallTitle(InstallState& s) {
  const int mode = platform::screen().videoMode;
  if (mode != 2 && mode != 3 && mode != 7) platform::setVideoMode(3);
  platform::textAttr(kTitleBar);
  platform::gotoXY(1, 1);
  platform::write(" TALLIX: Ver 2.0 Installation Program");
  platform::clrEol();
  platform::gotoXY(1, platform::kScreenRows);
  closeAllWindows(s.windows);
  s.sourceDirectory = programDirectoryOf(platform::programFilePath());
  s.configExists = false;
  s.keepConfig = false;
}

// The person's shell goes on below the message, not after it.
platform::Ending endOnTitleRow(WindowStack& windows, std::string_view message, int exitCode) {
  closeAllWindows(windows);
  platform::write(message);
  platform::clrEol();
  platform::gotoXY(1, 2);
  return {exitCode, platform::ScreenLeft::asDrawn, {}};
}

}  // namespace

void openForm(WindowStack& windows, const WindowForm& form, std::string_view titlePrefix) {
  openInstallWindow(windows, form.x, form.y, form.width, form.height, form.colour,
                    std::string(titlePrefix) + form.title);
}

platform::Ending abortInstall(WindowStack& windows, int exitCode) {
  return endOnTitleRow(windows, "Install aborted", exitCode);
}

platform::Ending failInstall(InstallState& state, std::string_view what, int dosError) {
  while (windowCount(state.windows) > 1) closeWindow(state.windows);
  const std::string text = std::string(what) + ": " + platform::dosErrorText(dosError) + ".";
  showErrorSummary(state, {{text, platform::hostNameOfDosText(text)}});
  return abortInstall(state.windows, 1);
}

platform::Ending runInstall(InstallState& s) {
  s.startAttr = platform::textAttr();
  platform::clrScr();
  showInstallTitle(s);
  platform::window(1, 1, platform::kScreenColumns, platform::kScreenRows);
  openForm(s.windows, windows::kMain);
  if (Stop stop = getDestination(s)) return *stop;
  s.configExists = configPresent(s);
  if (s.configExists) {
    if (Stop stop = askKeepConfig(s)) return *stop;
  }
  if (Stop stop = copyFiles(s)) return *stop;
  closeAllWindows(s.windows);
  platform::textAttr(s.startAttr);
  platform::clrScr();
  // A script sees a failed install by its exit code.
  return {s.installFailed ? 1 : 0, platform::ScreenLeft::asDrawn, {}};
}

}  // namespace install
