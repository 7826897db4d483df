// The command-line habits every program of the suite shares.
#pragma once

namespace platform {

struct CommandInfo {
  const char* name;   // the program's name, as in "log-in 2.1.0"
  const char* usage;  // the whole --help text, beginning "Usage:"
};

// Answers --help / --version when argv[1] is one of them: prints to stdout, exits 0.
// Called first in main, before any setting is read or the terminal is touched.
void answerHelpOrVersion(int argc, char** argv, const CommandInfo& info);

// The suite's version number, as "2.1.0".
const char* suiteVersion();

}  // namespace platform
