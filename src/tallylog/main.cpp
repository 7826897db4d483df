/*
 * Ends early when helpOrVersion has an answer, otherwise runs the command line, prints a non-empty
 * message to stderr and exits with the outcome's code.
 */
#include <cstdio>

#include "platform/cli.h"
#include "tallylog/tallylog.h"

int main(int argc, char** argv) {
  if (const auto answer = platform::helpOrVersion(argc, argv, {"tallylog", tallylog::usageText()}))
    return platform::endEarly(*answer);
  tallylog::Output out;
  const tallylog::Outcome outcome = tallylog::runTallylog(argc, argv, out);
  if (!outcome.message.empty()) std::fprintf(stderr, "tallylog: %s\n", outcome.message.c_str());
  return outcome.code;
}
