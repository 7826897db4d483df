#include <cstring>
#include <string>

#include "platform/cli.h"
#include "tallylog/tallylog.h"

int main(int argc, char** argv) {
  if (const auto answer = platform::helpOrVersion(argc, argv, {"tallylog", tallylog::usageText()}))
    return platform::endEarly(*answer);
  if (argc < 2)
    return tallylog::fail(tallylog::kBadArguments, "a command is needed (see tallylog --help)");
  for (const tallylog::Subcommand& command : tallylog::subcommands())
    if (std::strcmp(command.name, argv[1]) == 0) return command.run(argc - 1, argv + 1);
  return tallylog::fail(tallylog::kBadArguments,
                        std::string("unknown command '") + argv[1] + "' (see tallylog --help)");
}
