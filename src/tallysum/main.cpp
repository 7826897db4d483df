/*
 * Starts tallysum as a batch command or as the menu program. Help and version are answered first;
 * then a first word must name a subcommand, which gets the arguments from its own name on. Only
 * without any words are the terminal and the menus started.
 */
#include <string>

#include "platform/cli.h"
#include "platform/program.h"
#include "tallysum/batch.h"
#include "tallysum/menu/main_menu.h"

int main(int argc, char** argv) {
  if (const auto answer =
          platform::helpOrVersion(argc, argv, {"tallysum", tallysum::batch::usageText()}))
    return platform::endEarly(*answer);
  if (argc > 1) {
    // A subcommand runs without the terminal.
    if (const tallysum::batch::Subcommand* command = tallysum::batch::findSubcommand(argv[1]))
      return command->run(argc - 1, argv + 1);
    return tallysum::batch::fail(
        tallysum::batch::kBadArguments,
        std::string("unknown command '") + argv[1] + "' (see tallysum --help)");
  }
  if (const auto early = platform::startProgram(argc, argv)) return platform::endEarly(*early);
  return platform::endProgram(tallysum::menu::runTallySum());
}
