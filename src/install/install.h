// INSTALL: copies the suite from the directory it was started from into a
// destination directory of the user's choice, given as the first argument or
// typed, creating it when asked and keeping an existing LOGS.CNF when asked.
// Every dialog is a window of the window stack.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "install/window_stack.h"
#include "platform/console.h"
#include "platform/program.h"

namespace install {

// A line of the error summary: as the screen shows it, and as standard
// error gets it, with the names as they are on disk.
struct InstallError {
  std::string shown;
  std::string onHost;
};

struct InstallState {
  std::string destinationPath;   // full DOS form; a final backslash only for a root
  std::string destinationGiven;  // as typed or given: a new directory takes its spelling
  std::string sourceDirectory;   // the directory of the running program, DOS form
  bool configExists = false;
  bool keepConfig = false;
  bool installFailed = false;
  bool showProgress = true;  // how far a long copy is; off only to measure what it costs
  std::vector<InstallError> installErrors;  // the summary's texts, one a line
  std::vector<InstallError> reported;       // every line a summary showed, for the end
  WindowStack windows;
  uint8_t startAttr = 7;
};

// The installer's windows, as rows of one table.
struct WindowForm {
  int x, y, width, height, colour;
  const char* title;
};
namespace windows {
inline constexpr WindowForm kMain = {1, 3, 80, 20, 1, "TALLIX: Ver 2.0 INSTALL"};
inline constexpr WindowForm kMissingDestination = {10, 5, 45, 10, 12, "Install Option Error"};
inline constexpr WindowForm kPathEntry = {20, 12, 45, 4, 4, "Enter Drive/Path"};
inline constexpr WindowForm kConfirmation = {5, 5, 35, 8, 6, "Install Path"};
inline constexpr WindowForm kParentMissing = {8, 6, 50, 7, 4, " not Found"};
inline constexpr WindowForm kCreateQuestion = {10, 6, 45, 7, 4, " not Found"};
inline constexpr WindowForm kNotADirectory = {8, 6, 50, 7, 4, " is a File"};
inline constexpr WindowForm kSameDirectory = {8, 6, 50, 7, 12, "Install Path Error"};
inline constexpr WindowForm kUpgrade = {10, 10, 45, 10, 12, "UPGRADE of Previous Version"};
inline constexpr WindowForm kCopy = {15, 5, 55, 15, 2, "File Copy"};
inline constexpr WindowForm kErrorSummary = {10, 10, 55, 10, 12, "INSTALL ERROR"};
}  // namespace windows
// A window of the table; the parent-missing and create windows put the path
// before their title.
void openForm(WindowStack& windows, const WindowForm& form, std::string_view titlePrefix = {});

// ESC, and Ctrl-C with it, leaves at every question and at the path prompt.
inline bool isLeave(uint8_t key) {
  return key == platform::key::kEscape || key == platform::key::kCtrlC;
}

// A path as typed or given, in full DOS form: blanks around it dropped,
// expanded from the current drive and directory, and without a final
// backslash unless it is a drive's root ("C:\"). Never cut.
std::string normalisePath(std::string_view text);
// The destination joined with a file name by one backslash.
std::string joinPath(std::string_view directory, std::string_view name);

// A step of the install goes on (empty) or gives the ending of the install.
using Stop = std::optional<platform::Ending>;

// The whole run; its ending goes to platform::endProgram.
// The state of the run is built by main and handed to every step.
platform::Ending runInstall(InstallState& state);
[[nodiscard]] Stop getDestination(InstallState& state);
bool configPresent(const InstallState& state);  // LOGS.CNF in the destination
[[nodiscard]] Stop askKeepConfig(InstallState& state);
[[nodiscard]] Stop copyFiles(InstallState& state);

// Every window closed, "Install aborted" on the title row: the ending with
// exit code 0 (the person's choice) or 1 (the install could not be made).
platform::Ending abortInstall(WindowStack& windows, int exitCode = 0);
// The error summary over the main window (what failed and the DOS error's
// meaning), one key, then the abort with exit code 1: for a directory that
// cannot be created or used.
platform::Ending failInstall(InstallState& state, std::string_view what, int dosError);
// The error summary window with these texts, page by page until a key
// after each.
void showErrorSummary(InstallState& state, const std::vector<InstallError>& errors);
// Every line that the summary showed, once more, one a line: for after the
// screen is closed, where it stays.
void writeSummaryToStandardError(const InstallState& state);

}  // namespace install
