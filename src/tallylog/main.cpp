#include <cstdio>

#include "platform/cli.h"
#include "tallylog/tallylog.h"

int main(int argc, char** argv) {
  platform::answerHelpOrVersion(argc, argv, {"tallylog", tallylog::usageText()});
  tallylog::Output out;
  const tallylog::Outcome outcome = tallylog::runTallylog(argc, argv, out);
  if (!outcome.message.empty()) std::fprintf(stderr, "tallylog: %s\n", outcome.message.c_str());
  return outcome.code;
}
