/*
 * Entry point of LOG-OFF: it sorts out the command line, then hands one state object to the flow.
 * Whatever can be refused is refused in steps that come before the screen opens, so the message
 * stays readable on standard error. The time given with --at travels in that state, while the
 * remaining arguments go to the platform start-up. The flow returns an ending instead of exiting,
 * and the last line turns it into the exit code.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "logoff/logoff.h"
#include "platform/cli.h"
#include "platform/program.h"

namespace {

constexpr platform::CommandInfo kInfo = {"log-off", R"(Usage: log-off [P] [--at TIME]
       log-off --help | --version

Closes the open entry of the suite's directory (the directory of this
program): stamps LOGS.TMP with the log-off time, shows the entry's total,
appends the entry to the permanent log LOGS.PRM and erases LOGS.TMP. With
"p", "P" or "/P" as its first argument it also prints the total.

  --at TIME  close the entry at TIME instead of now, for a forgotten
             log-off: 2026-12-20 17:30:00 (or with T), or HH:MM of the
             log-on's day; not before the log-on, not after now. An entry
             whose log-off was begun already keeps its stamp.

Settings (environment variables):
  TALLIX_DRIVES          drive letters mapped to directories, as
                         "C=/srv/pc;D=/mnt" (without it C: is /)
  TALLIX_CLOCK           a fixed clock, "YYYY-MM-DD HH:MM:SS"
  TALLIX_PRINTER         the printer device (a path); unset: the print spooler
  TALLIX_PRINTER_STATUS  printer status bytes to report, "N,N,..."
  TALLIX_DISK_FREE       free bytes to report per drive, as "C=512" (for tests)
  NO_COLOR               a monochrome screen

Exit codes:
  0      the entry was closed, or nothing was to be done
  1      could not run as asked: no usable terminal, or a damaged LOGS.TMP
  2      a bad setting or argument
  N      the DOS error number of a file error that ended the program
  128+N  ended by signal N

See log-off(1) and tallix(5).
)"};

// One line on standard error before the screen opens, exit code 2.
int badArgument(const std::string& message) {
  // The message is passed as an argument, not as the format, so a percent sign in the user's text
  // prints as it is.
  std::fprintf(stderr, "log-off: %s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Help and version are answered first, so they work even beside arguments that would be refused
  // further down.
  if (const auto answer = platform::helpOrVersion(argc, argv, kInfo))
    return platform::endEarly(*answer);
  // A mistyped option would otherwise close the entry now, the wrong time
  // on a bill.
  if (const auto bad = platform::unknownOption(argc, argv, kInfo, {"--at"}, false))
    return platform::endEarly(*bad);
  // Receives the command line without --at and its TIME, so that "P" counts as the first argument
  // even when it follows them.
  std::vector<char*> arguments;
  std::string error;
  logoff::LogOffState state;
  if (!logoff::takeAtOption(argc, argv, arguments, state.at, error)) return badArgument(error);
  // The settings are looked at before the time is judged, because a bad one could give the wrong
  // clock or directory to judge it by.
  if (state.at.given) {
    if (const std::string problem = platform::settingsProblem(); !problem.empty())
      return badArgument(problem);
    if (!logoff::checkAtBeforeScreen(state.at, error)) return badArgument(error);
  }
  // Keeps the argv convention of a closing null pointer; the count passed on is size() - 1 to
  // leave it out.
  arguments.push_back(nullptr);
  if (const auto early =
          platform::startProgram(static_cast<int>(arguments.size() - 1), arguments.data()))
    return platform::endEarly(*early);
  return platform::endProgram(logoff::runLogOff(state));
}
