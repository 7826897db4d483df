// A program's start and every way out of it: the terminal is restored on a
// normal end, a fatal error and an ending signal (SIGINT, SIGQUIT, SIGTERM,
// SIGHUP); a file being written beside its target is removed then. A signal
// ends the program by its default action once the terminal is back.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/outcome.h"

namespace platform {

// The settings checked, the signals caught, the terminal started. A bad
// setting (exit code 2) or a terminal that cannot be used (1) is given back
// before anything happens, for main to end with.
[[nodiscard]] std::optional<Outcome> startProgram(int argc, char** argv);

// What a run leaves behind when it ends.
enum class ScreenLeft {
  asDrawn,      // the last screen, the cursor where the program put it
  cursorBelow,  // the last screen; the shell goes on below it
  cleared,      // an empty screen, the cursor at its top
};
struct Ending {
  int exitCode = 0;
  ScreenLeft screen = ScreenLeft::asDrawn;
  // Made current again first, in DOS form ("C:\WORK\"); empty: the current
  // directory stays. One that cannot be made current is a fatal error.
  std::string returnTo;
};
// The one end of a program's run, called by its main with the ending the run
// returned: the terminal restored and the screen left as the ending says.
// Gives the exit code for main to return.
[[nodiscard]] int endProgram(const Ending& ending);
// The one-line message "Error N: meaning" after the screen, exit code N.
// With a file, the message names it: "Error 5: access denied (LOGS.LCK)".
[[noreturn]] void fatalError(int dosErrorCode, std::string_view file = {});
// The same with why, after the file: "Error 5: access denied (LOGS.PRM): why".
[[noreturn]] void fatalError(int dosErrorCode, std::string_view file, std::string_view why);
// What no caller can mend, such as a library the installation lacks: the
// message after the screen, exit code 1.
[[noreturn]] void unrecoverableError(std::string_view message);
// An exit code that tells the program's caller something of its own: a
// fatal error of that number ends the program with exit code 1 instead,
// its message still naming the error.
void reserveExitCode(int exitCode);
// What is wrong with the suite's settings (TALLIX_CLOCK, TALLIX_DRIVES);
// empty when nothing is. For a program that runs without the terminal.
std::string settingsProblem();
// True once an ending signal has arrived; waits end the program then.
bool stopRequested();
// Ends the program (terminal restored) once an ending signal has arrived:
// for a wait of the main thread that no platform call ends.
void endIfStopRequested();

}  // namespace platform
