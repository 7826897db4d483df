/*
 * Picks the mode from the first argument: help, version or a subcommand run without the terminal,
 * an unknown word fails, and no argument at all starts the interactive program.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/program.h"
#include "totals/batch.h"
#include "totals/program.h"

int main(int argc, char** argv) {
  if (argc > 1) {
    if (std::strcmp(argv[1], "--help") == 0) {
      std::fputs(totals::batch::usageText(), stdout);
      return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
      std::puts("tallysum");
      return 0;
    }
    // A subcommand runs without the terminal.
    if (const totals::batch::Subcommand* command = totals::batch::findSubcommand(argv[1]))
      return command->run(argc - 1, argv + 1);
    // Ends here, so a mistyped subcommand never opens the interactive screen.
    return totals::batch::fail(totals::batch::kBadArguments,
                               std::string("unknown command '") + argv[1] + "' (see tallysum --help)");
  }
  platform::startProgram(argc, argv);
  totals::runTallySum();
}
