#include "platform/program.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

void onStopSignal(int signal) {
  gStopSignal = signal;
}

// The files being written, kept where a signal handler may read them.
struct PendingFile {
  char path[PATH_MAX];
  volatile sig_atomic_t held;
};
PendingFile gPending[8];
constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGPIPE};

// Async-signal-safe: unlink only. SIGPIPE counts too: a report piped into a
// reader that went away ends as any other interrupted one.
void removePendingFiles() {
  for (PendingFile& f : gPending) {
    if (f.held == 0) continue;
    ::unlink(f.path);
    f.held = 0;
  }
}

// A signal that ends the program at once: the files go first, then the
// signal does what it would have done (SA_RESETHAND put it back).
void onEndSignal(int signal) {
  const int saved = errno;
  removePendingFiles();
  ::raise(signal);
  errno = saved;
}

// A signal the program does not catch otherwise (the terminal's own are
// SIGTERM and SIGHUP, which end it at its next wait) and that is not
// ignored now ends it through onEndSignal.
void catchEndSignals() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  for (const int s : kEndSignals) {
    struct sigaction now = {};
    if (sigaction(s, nullptr, &now) != 0 || (now.sa_flags & SA_SIGINFO) != 0 ||
        now.sa_handler != SIG_DFL)
      continue;
    struct sigaction action = {};
    action.sa_handler = onEndSignal;
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(s, &action, nullptr);
  }
}
}  // namespace

int createPendingFile(std::string& pattern, int& slot) {
  catchEndSignals();
  slot = -1;
  // No signal between the file's making and its noting.
  sigset_t ends, before;
  sigemptyset(&ends);
  for (const int s : kEndSignals) sigaddset(&ends, s);
  sigprocmask(SIG_BLOCK, &ends, &before);
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  const int error = errno;
  if (fd >= 0 && pattern.size() < sizeof gPending[0].path) {
    for (int i = 0; i < static_cast<int>(std::size(gPending)); ++i) {
      PendingFile& f = gPending[i];
      if (f.held != 0) continue;
      std::memcpy(f.path, pattern.c_str(), pattern.size() + 1);
      std::atomic_signal_fence(std::memory_order_seq_cst);  // the path before the mark
      f.held = 1;
      slot = i;
      break;
    }
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return fd;
}

void releasePendingFile(int slot) {
  if (slot >= 0 && slot < static_cast<int>(std::size(gPending))) gPending[slot].held = 0;
}

const std::vector<std::string>& programArguments() {
  return gArguments;
}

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

bool stopRequested() {
  return gStopSignal != 0;
}

// Every way out: the terminal restored and the last screen left visible.
// Where the program did not choose the cursor's place, the shell goes on
// below the screen rather than over it.
[[noreturn]] void leave(int exitCode, bool belowTheScreen, bool showScreen = true) {
  removePendingFiles();  // std::exit runs no destructor of theirs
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
    terminal::finish(ending.exitCode, true);
    gStarted = false;
  }
  std::fflush(stdout);
  return ending.exitCode;
}

void reserveExitCode(int exitCode) {
  gReservedExitCode = exitCode;
}

void fatalError(int dosErrorCode, std::string_view file) {
  const int exitCode = dosErrorCode == gReservedExitCode ? 1 : dosErrorCode;
  removePendingFiles();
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
