// A program's start and every way out of it: the terminal is restored on a
// normal end, a fatal error, SIGTERM and SIGHUP.
#pragma once

namespace platform {

void startProgram(int argc, char** argv);
// Restores the terminal, leaves the last screen visible, ends the program.
[[noreturn]] void endProgram(int exitCode);
// The one-line message "Error N: meaning" after the screen, exit code N.
[[noreturn]] void fatalError(int dosErrorCode);
// True once SIGTERM or SIGHUP has arrived; waits end the program then.
bool stopRequested();

}  // namespace platform
