// The command-line habits every program of the suite shares.
#pragma once
#include <initializer_list>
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

// The first word of the command line that looks like an option the
// program does not take, as a bad argument (exit code 2, one line naming
// it); nothing when there is none. A word beginning "--" is such an option
// unless it is one of `known` (or "NAME=VALUE" of one); with singleDash, so
// is any other word beginning "-". The DOS programs' own arguments, such as
// LOG-OFF's "/P" or an ignored "-P", stay the program's to read.
std::optional<Outcome> unknownOption(int argc, char** argv, const CommandInfo& info,
                                     std::initializer_list<std::string_view> known,
                                     bool singleDash);

// A word of the command line, written in the characters of the locale
// (LC_ALL, LC_CTYPE, LANG), as the code page 437 bytes the log holds; false
// when it has a character code page 437 has not, or bytes that are no
// character of the locale.
// bad, when given, receives the first character that stopped it, as typed.
bool commandLineToCp437(std::string_view word, std::string& cp437, std::string* bad = nullptr);

// The suite's version number, as "2.1.0".
const char* suiteVersion();

}  // namespace platform
