// The signals that end a program, and the work files that must not outlive
// it. The handler only notes the signal and removes the work files; with the
// screen open the next wait or long loop (a scan, a copy, a report) puts the
// terminal back and then lets the signal's default action end the program,
// so that the caller sees death by that signal (128 + N). Without the screen
// there is nothing to put back and the end comes at once.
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
#include <iterator>
#include <string>

#include "platform/program.h"
#include "platform/program_internal.h"

namespace platform {

namespace {

// Process-wide, as signals are: what the handlers set and read.
// SIGPIPE only where no screen is open: the screen programs ignore it.
constexpr int kEndSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE};
volatile sig_atomic_t gStopSignal = 0;
volatile sig_atomic_t gScreenOpen = 0;
void (*gPutTerminalBack)(int exitCode, bool showScreen) = nullptr;
bool gDispositionsKept = false;
bool gIgnoredAtStart[std::size(kEndSignals)] = {};
bool gWithPipe = true;

// The files being written, kept where a signal handler may read them.
struct PendingFile {
  char path[PATH_MAX];
  volatile sig_atomic_t held;
};
PendingFile gPending[8];

sigset_t endSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kEndSignals) sigaddset(&set, s);
  return set;
}

// Async-signal-safe: the files, the note, and for a second signal or one
// without a screen the default action (raised here, it is taken as soon as
// the handler returns).
void onEndSignal(int signal) {
  const int saved = errno;
  removePendingFiles();
  if (gStopSignal != 0 || gScreenOpen == 0) {
    ::signal(signal, SIG_DFL);
    ::raise(signal);
  }
  gStopSignal = signal;
  errno = saved;
}

[[noreturn]] void endBySignal(int signal, bool showScreen) {
  removePendingFiles();
  if (gPutTerminalBack) gPutTerminalBack(128 + signal, showScreen);
  std::fflush(stdout);
  gScreenOpen = 0;
  ::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  std::_Exit(128 + signal);  // not reached: the default action of each ends the program
}

}  // namespace

void removePendingFiles() {
  for (PendingFile& f : gPending) {
    if (f.held == 0) continue;
    ::unlink(f.path);
    f.held = 0;
  }
}

void catchEndSignals(bool withPipe) {
  gWithPipe = withPipe;
  // A signal ignored when the program started (nohup, a background job)
  // stays ignored.
  if (!gDispositionsKept) {
    gDispositionsKept = true;
    for (size_t i = 0; i < std::size(kEndSignals); ++i) {
      struct sigaction now = {};
      gIgnoredAtStart[i] =
          sigaction(kEndSignals[i], nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
    }
  }
  struct sigaction action = {};
  action.sa_handler = onEndSignal;
  action.sa_flags = SA_RESTART;
  action.sa_mask = endSignalSet();
  for (size_t i = 0; i < std::size(kEndSignals); ++i) {
    if (gIgnoredAtStart[i]) continue;
    if (kEndSignals[i] == SIGPIPE && !withPipe) {
      signal(SIGPIPE, SIG_IGN);
      continue;
    }
    sigaction(kEndSignals[i], &action, nullptr);
  }
}

void screenOpened(void (*putTerminalBack)(int exitCode, bool showScreen)) {
  gPutTerminalBack = putTerminalBack;
  gScreenOpen = 1;
  // ncurses installed its own handlers as the screen started: ours again.
  catchEndSignals(false);
}

void catchEndSignalsAgain() {
  catchEndSignals(gWithPipe);
}

bool stopRequested() {
  return gStopSignal != 0;
}

void endIfStopRequested() {
  if (gStopSignal != 0) endBySignal(gStopSignal, true);
}

void endAfterChildIfStopRequested() {
  // The child's last screen stays: the parent's is not drawn again.
  if (gStopSignal != 0) endBySignal(gStopSignal, false);
}

int createPendingFile(std::string& pattern, int& slot, bool exact) {
  // A command without the screen catches the signals at its first file.
  if (!gDispositionsKept) catchEndSignals(true);
  slot = -1;
  // No signal between the file's making and its noting.
  const sigset_t ends = endSignalSet();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &ends, &before);
  const int fd = exact ? ::open(pattern.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)
                       : ::mkostemp(pattern.data(), O_CLOEXEC);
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

int renamePendingFile(int slot, const std::string& from, const std::string& to) {
  // A signal came either first (the work file is gone, the target stays as
  // it was) or comes after the rename: never between.
  const sigset_t ends = endSignalSet();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &ends, &before);
  if (gStopSignal != 0) {
    sigprocmask(SIG_SETMASK, &before, nullptr);
    endIfStopRequested();
  }
  const int renamed = ::rename(from.c_str(), to.c_str());
  const int error = errno;
  if (renamed == 0) releasePendingFile(slot);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return renamed;
}

}  // namespace platform
