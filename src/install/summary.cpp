// The error summary: every line of it seen, a page at a time in its window,
// and once more on standard error after the screen is closed, where it
// stays.
#include <cstdio>
#include <string>
#include <vector>

#include "install/install.h"
#include "install/window_stack.h"
#include "platform/console.h"
#include "platform/host_names.h"
#include "platform/screen.h"
#include "platform/text_parts.h"

namespace install {

void writeSummaryToStandardError(const InstallState& state) {
  for (const InstallError& line : state.reported)
    std::fprintf(stderr, "install: %s\n", std::string(platform::trimmed(line.onHost)).c_str());
}

void showErrorSummary(InstallState& state, const std::vector<InstallError>& errors) {
  state.reported.insert(state.reported.end(), errors.begin(), errors.end());
  platform::clrScr();
  openForm(state.windows, windows::kErrorSummary);
  const platform::Screen& screen = platform::screen();
  const size_t width = static_cast<size_t>(screen.winX2 - screen.winX1 + 1);
  const int height = screen.winY2 - screen.winY1 + 1;
  std::vector<std::string> rows = {"", "    An ERROR occured during the installation process",
                                   "The following are the error messages", ""};
  // A long line takes the rows it would wrap onto.
  for (const InstallError& error : errors)
    for (size_t at = 0; at == 0 || at < error.shown.size(); at += width)
      rows.push_back(error.shown.substr(at, width));
  rows.insert(rows.end(), {"", "See INSTALLATION in the manual"});
  // Every page ends with the prompt on its last row.
  const size_t perPage = static_cast<size_t>(height - 1);
  for (size_t first = 0; first < rows.size(); first += perPage) {
    platform::clrScr();
    for (size_t i = first; i < rows.size() && i < first + perPage; ++i) {
      platform::gotoXY(1, static_cast<int>(i - first) + 1);
      platform::write(rows[i]);
    }
    platform::gotoXY(1, height);
    platform::write("Press any key to continue ");
    (void)platform::readAnswerKey();
  }
  closeWindow(state.windows);
}

}  // namespace install
