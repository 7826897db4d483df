/*
 * Runs the installer from the command line to the exit code. Help, version and argument errors are
 * answered first and leave before startProgram is called. After that one InstallState passes
 * through the whole run: runInstall works on it, endProgram turns the result into the exit code,
 * and the error lines gathered in the state are printed last.
 */
#include <cstdio>
#include <string_view>

#include "install/install.h"
#include "platform/cli.h"
#include "platform/program.h"

namespace {

// A raw string, so the backslashes in C:\TALLIX and the line breaks are taken as typed. The same
// text serves the help answer and the check for unknown options.
constexpr platform::CommandInfo kInfo = {"install", R"(Usage: install [DESTINATION]
       install --help | --version

Copies the suite from the directory of this program into DESTINATION, a
directory in DOS form through the drive map (C:\TALLIX, LOGS, D:\), asking
for it when it is not given, creating it when asked, and keeping an existing
LOGS.CNF there when asked. The suite's data (LOGS.PRM, LOGS.TMP, LOGS1.BAT,
the journal LOGS.AUD, the lock and clock files) is never copied, and the
destination's is kept.
Each file is copied whole or not at all, under its exact name, and what
fails is named in the error summary and on standard error.

Settings (environment variables):
  TALLIX_DRIVES     drive letters mapped to directories, as "C=/srv/pc;D=/mnt"
                    (without it C: is /)
  TALLIX_DISK_FREE  free bytes to report per drive, as "C=512" (for tests)
  TALLIX_COPY_PACE  bytes a second at most per file, to watch the progress
                    (for tests)
  NO_COLOR          a monochrome screen

Exit codes:
  0      the suite was installed, or the install was left (ESC, N, A)
  1      the install failed: a file not copied, too little space, a
         directory that cannot be found, created or used, or the
         destination is the directory of this program
  2      a bad setting or argument
  128+N  ended by signal N

The suite's page: man -M DIR/share/man 1 install, DIR being the folder that
holds this program's bin (a plain "man install" opens the system's install(1)).
)"};

}  // namespace

int main(int argc, char** argv) {
  if (const auto answer = platform::helpOrVersion(argc, argv, kInfo))
    return platform::endEarly(*answer);
  // One destination at most; an option is a mistyped argument.
  if (const auto bad = platform::unknownOption(argc, argv, kInfo, {}, true))
    return platform::endEarly(*bad);
  int paths = 0;
  // Starts at 1 because argv[0] names the program. A second word brings paths to 2 and ends with
  // code 2, the one the usage text gives for a bad argument.
  for (int i = 1; i < argc; ++i) {
    if (++paths > 1) {
      std::fprintf(stderr, "install: one destination at most (see install --help)\n");
      return 2;
    }
  }
  if (const auto early = platform::startProgram(argc, argv)) return platform::endEarly(*early);
  install::InstallState state;
  // The order matters: runInstall finishes before endProgram is entered, and the summary is
  // printed after both, so it stays on the terminal.
  const int exitCode = platform::endProgram(install::runInstall(state));
  install::writeSummaryToStandardError(state);
  return exitCode;
}
