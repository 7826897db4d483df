/*
 * Takes a command line through to an exit code: help, version and option checks come first, then
 * the platform start, then the log-on flow. A step that yields a value ends the program through
 * endEarly, and the later steps do not run.
 */
#include "logon/flow.h"
#include "platform/cli.h"
#include "platform/program.h"

namespace {

// The exit codes listed here must agree with the flow: 5 is kDesktopExitCode in flow.cpp, reserved
// there so that file error 5 ends with 1 instead.
constexpr platform::CommandInfo kInfo = {"log-in", R"(Usage: log-in [CONFIG]
       log-in --help | --version

Records who sits down at this computer and for what: shows the names and
uses of the configuration file CONFIG (logs.cnf when absent; ".cnf" is added
when the name lacks it), takes a comment and, at F10, writes the open entry
LOGS.TMP in the suite's directory (the directory of this program). When
somebody is still logged on it offers to run log-off first.

Settings (environment variables):
  TALLIX_DRIVES        drive letters mapped to directories, as
                       "C=/srv/pc;D=/mnt" (without it C: is /)
  TALLIX_CLOCK         a fixed clock, "YYYY-MM-DD HH:MM:SS"
  TALLIX_SCRAMBLE_KEY  the 8-character key of configuration passwords
  TALLIX_DISK_FREE     free bytes to report per drive, as "C=512" (for tests)
  NO_COLOR             a monochrome screen

Exit codes:
  0      the entry was written, or nothing was to be done (ESC, "X")
  5      the entry was written and LOGS1.BAT holds the use's commands
  1      could not run as asked: no usable terminal, a damaged LOGS.TMP, or
         file error 5 (access denied), which the message names
  2      a bad setting or argument
  N      the DOS error number of a file error that ended the program
  128+N  ended by signal N

See log-in(1) and tallix(5).
)"};

}  // namespace

int main(int argc, char** argv) {
  if (const auto answer = platform::helpOrVersion(argc, argv, kInfo))
    return platform::endEarly(*answer);
  // Not a configuration named "--x.cnf".
  if (const auto bad = platform::unknownOption(argc, argv, kInfo, {}, false))
    return platform::endEarly(*bad);
  if (const auto early = platform::startProgram(argc, argv)) return platform::endEarly(*early);
  // runLogIn has returned, and its LogOnState is gone, before endProgram gets the ending with its
  // exit code, screen state and directory.
  return platform::endProgram(logon::runLogIn());
}
