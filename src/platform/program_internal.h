// Inside the platform layer: the end of a program by a signal (SIGINT,
// SIGQUIT, SIGTERM, SIGHUP, and SIGPIPE without the screen): work files
// removed by the handler, the terminal put back, then the signal's default
// action, so that the caller sees death by that signal.
#pragma once
#include <string>

#include "platform/program.h"

namespace platform {

// The same right after a child program ended, before the terminal is taken back.
void endAfterChildIfStopRequested();

// A file being written that must not outlive the program: made from a
// mkostemp pattern (O_EXCL), or under the name itself when `exact` (also
// O_EXCL: an existing file is never taken), and noted, so that the end of
// the program, by a signal as well, removes it. slot is -1 when it could not
// be noted. The descriptor, or -1 with errno.
int createPendingFile(std::string& pattern, int& slot, bool exact = false);
// Once the file is in place or removed.
void releasePendingFile(int slot);
// The noted file renamed over `to` and released, unless a signal has come:
// then the program ends by it. 0, or -1 with errno.
int renamePendingFile(int slot, const std::string& from, const std::string& to);
// The handlers again, after a child program gave the terminal back.
void catchEndSignalsAgain();
// The suite's handlers of the ending signals, SIGPIPE among them only where
// no screen is open (it is ignored then).
void catchEndSignals(bool withPipe);
// The screen has started: the handlers again (ncurses put in its own), and
// how the terminal is put back before a signal ends the program.
void screenOpened(void (*putTerminalBack)(int exitCode, bool showScreen));
// Every noted file removed (async-signal-safe).
void removePendingFiles();

}  // namespace platform
