// The command-line options that choose entries, shared by every program
// that selects from a log on its command line (tallysum's subcommands,
// tallylog list): --name and --use up to three times, --comment, --option,
// --from and --to.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "logs/selection.h"

namespace logs {

// What the options given so far have set.
struct SelectionOptions {
  Selection* selection = nullptr;
  int names = 0, uses = 0;
  bool commentGiven = false, optionGiven = false, fromGiven = false, toGiven = false;
  int32_t from = kDefaultStartDate, to = 0;
};

// The long names of the options, for a getopt_long table.
inline constexpr const char* kSelectionOptionNames[] = {"name",   "use",  "comment",
                                                        "option", "from", "to"};

// One option and its value taken in; false with a one-line error.
bool takeSelectionOption(std::string_view name, const std::string& value, SelectionOptions& o,
                         std::string& error);
// After the last option: the combination of the kinds given (unless
// --option), the range to 31 December of the current year (unless --to).
bool finishSelection(SelectionOptions& o, std::string& error);

// "2026-12-20" or "20261220" as YYYYMMDD; false for anything else.
bool parseDate(const std::string& text, int32_t& date);

}  // namespace logs
