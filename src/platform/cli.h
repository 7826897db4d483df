// The command-line habits every program of the suite shares.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/outcome.h"

namespace platform {

struct CommandInfo {
  const char* name;   // the program's name, as in "log-in 2.1.0"
  const char* usage;  // the whole --help text, beginning "Usage:"
};

// The answer to --help / --version when argv[1] is one of them, for
// standard output with exit code 0; nothing otherwise. Asked first in main,
// before any setting is read or the terminal is touched.
std::optional<Outcome> helpOrVersion(int argc, char** argv, const CommandInfo& info);

// A word of the command line, written in the characters of the locale
// (LC_ALL, LC_CTYPE, LANG), as the code page 437 bytes the log holds; false
// when it has a character code page 437 has not, or bytes that are no
// character of the locale.
// bad, when given, receives the first character that stopped it, as typed.
bool commandLineToCp437(std::string_view word, std::string& cp437, std::string* bad = nullptr);

// The suite's version number, as "2.1.0".
const char* suiteVersion();

}  // namespace platform
