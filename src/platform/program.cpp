#include "platform/program.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/program_internal.h"
#include "platform/screen.h"
#include "platform/terminal.h"

namespace platform {

namespace {
std::vector<std::string> gArguments;
volatile sig_atomic_t gStopSignal = 0;
bool gStarted = false;
int gReservedExitCode = -1;

void onStopSignal(int signal) { gStopSignal = signal; }
}  // namespace

const std::vector<std::string>& programArguments() { return gArguments; }

void startProgram(int argc, char** argv) {
  gArguments.assign(argv + 1, argv + argc);
  // A mistyped setting would stamp entries with the wrong time or put the
  // files elsewhere: say so and stop before anything happens.
  std::string problem = detail::clockSettingProblem();
  if (problem.empty()) problem = detail::drivesSettingProblem();
  // The suite's files are those of the program's own directory.
  if (problem.empty() && programFilePath().empty())
    problem = "TALLIX_DRIVES maps no drive that holds this program's directory";
  if (!problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    std::exit(2);
  }
  // Installed before the terminal starts, so that ours are the handlers;
  // every wait polls and ends the program cleanly.
  struct sigaction action = {};
  action.sa_handler = onStopSignal;
  action.sa_flags = SA_RESTART;  // a stop ends the program at its next wait, not in a write
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
  terminal::start();
  screen().videoMode = terminal::preferredVideoMode();
  gStarted = true;
}

std::string settingsProblem() {
  std::string problem = detail::clockSettingProblem();
  return problem.empty() ? detail::drivesSettingProblem() : problem;
}

bool stopRequested() { return gStopSignal != 0; }

// Every way out: the terminal restored and the last screen left visible.
// Where the program did not choose the cursor's place, the shell goes on
// below the screen rather than over it.
[[noreturn]] void leave(int exitCode, bool belowTheScreen, bool showScreen = true) {
  if (gStarted) {
    if (belowTheScreen) {
      screen().cursorX = 1;
      screen().cursorY = kScreenRows;
    }
    terminal::finish(exitCode, showScreen);
  }
  std::fflush(stdout);
  std::exit(exitCode);
}

void endIfStopRequested() {
  if (gStopSignal != 0) leave(128 + gStopSignal, true);
}

void endAfterChildIfStopRequested() {
  // The child's last screen stays: the parent's is not drawn again.
  if (gStopSignal != 0) leave(128 + gStopSignal, false, false);
}

void endProgram(int exitCode) { leave(exitCode, false); }

void reserveExitCode(int exitCode) { gReservedExitCode = exitCode; }

void fatalError(int dosErrorCode, std::string_view file) {
  const int exitCode = dosErrorCode == gReservedExitCode ? 1 : dosErrorCode;
  if (gStarted) {
    screen().cursorX = 1;
    screen().cursorY = kScreenRows;
    terminal::finish(exitCode, true);
  }
  std::printf("\r\nError %d: %s", dosErrorCode, dosErrorText(dosErrorCode));
  if (!file.empty()) std::printf(" (%.*s)", static_cast<int>(file.size()), file.data());
  std::printf("\r\n");
  std::fflush(stdout);
  std::exit(exitCode);
}

}  // namespace platform
