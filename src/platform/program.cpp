#include "platform/program.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/program_internal.h"
#include "platform/screen.h"
#include "platform/shared_suite.h"
#include "platform/terminal.h"

namespace platform {

namespace {
// Process-wide: the process's own arguments, and whether its screen is open
// for the ends that put the terminal back.
std::vector<std::string> gArguments;
bool gStarted = false;
int gReservedExitCode = -1;

// The terminal put back before a signal ends the program, as at a normal
// exit (the child's last screen kept after a child program).
void putTerminalBack(int exitCode, bool showScreen) {
  if (!gStarted) return;
  clearAnsweredPrompt();
  screen().cursorX = 1;
  screen().cursorY = kScreenRows;
  terminal::finish(exitCode, showScreen);
}
}  // namespace

void detail::resetProgramForTests() {
  gArguments.clear();
  gStarted = false;
  gReservedExitCode = -1;
}

const std::vector<std::string>& programArguments() {
  return gArguments;
}

std::optional<Outcome> startProgram(int argc, char** argv) {
  // Names, the screen and typed text are in the locale's encoding, known
  // before the first name is turned; only the characters' part of it, so
  // that numbers keep their point.
  std::setlocale(LC_CTYPE, "");
  gArguments.assign(argv + 1, argv + argc);
  // A mistyped setting would stamp entries with the wrong time or put the
  // files elsewhere: say so and stop before anything happens.
  if (const std::string problem = settingsProblem(); !problem.empty())
    return Outcome{2, problem + "\n", false};
  // What was ignored is seen before ncurses installs its own handlers;
  // ours replace them once the screen has started. Every wait and every
  // long loop polls, and the end puts the terminal back first.
  catchEndSignals(false);
  if (const std::string problem = terminal::start(); !problem.empty())
    return Outcome{1, problem + "\n", false};
  screen().videoMode = terminal::preferredVideoMode();
  gStarted = true;
  keepNotes();
  screenOpened(putTerminalBack);
  return std::nullopt;
}

std::string settingsProblem() {
  std::string problem = detail::clockSettingProblem();
  if (problem.empty()) problem = detail::drivesSettingProblem();
  // The suite's files are those of the program's own directory.
  if (problem.empty() && programFilePath().empty())
    problem = "TALLIX_DRIVES maps no drive that holds this program's directory";
  if (problem.empty()) problem = sharedSuiteProblem();
  return problem;
}

// The normal way out: the terminal restored and the last screen left
// visible as the ending says.
int endProgram(const Ending& ending) {
  if (!ending.returnTo.empty()) {
    if (const int error = makeCurrent(ending.returnTo)) fatalError(error);
  }
  if (ending.screen == ScreenLeft::cleared) {
    window(1, 1, kScreenColumns, kScreenRows);
    clrScr();
  } else if (ending.screen == ScreenLeft::cursorBelow) {
    screen().cursorX = 1;
    screen().cursorY = kScreenRows;
  }
  removePendingFiles();
  if (gStarted) {
    clearAnsweredPrompt();
    terminal::finish(ending.exitCode, true);
    gStarted = false;
  }
  writeKeptNotes();
  std::fflush(stdout);
  return ending.exitCode;
}

void reserveExitCode(int exitCode) {
  gReservedExitCode = exitCode;
}

void fatalError(int dosErrorCode, std::string_view file) {
  fatalError(dosErrorCode, file, {});
}

void fatalError(int dosErrorCode, std::string_view file, std::string_view why) {
  // A write cut short by a signal is the signal's end, not an error's.
  endIfStopRequested();
  const int exitCode = dosErrorCode == gReservedExitCode ? 1 : dosErrorCode;
  removePendingFiles();
  if (gStarted) {
    clearAnsweredPrompt();
    screen().cursorX = 1;
    screen().cursorY = kScreenRows;
    terminal::finish(exitCode, true);
  }
  std::printf("\r\nError %d: %s", dosErrorCode, dosErrorText(dosErrorCode));
  if (!file.empty()) std::printf(" (%.*s)", static_cast<int>(file.size()), file.data());
  if (!why.empty()) std::printf(": %.*s", static_cast<int>(why.size()), why.data());
  std::printf("\r\n");
  std::fflush(stdout);
  writeKeptNotes();
  std::exit(exitCode);
}

void unrecoverableError(std::string_view message) {
  removePendingFiles();
  if (gStarted) {
    screen().cursorX = 1;
    screen().cursorY = kScreenRows;
    terminal::finish(1, true);
  }
  std::fflush(stdout);
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::exit(1);
}

}  // namespace platform
