/*
 * Turns the options that choose log entries into a Selection. A caller points SelectionOptions at
 * the Selection, passes each option to takeSelectionOption, then calls finishSelection once. Words
 * and an explicit combination go straight into the Selection, while the dates wait in
 * SelectionOptions until finishSelection has filled the gaps and checked their order. Both return
 * false with the reason in error, and the Selection may by then be partly changed.
 */
#include "logs/selection_options.h"

#include <cstring>

#include "logs/scan.h"
#include "platform/cli.h"
#include "platform/dos.h"
#include "platform/program.h"
#include "platform/text_parts.h"

namespace logs {

namespace {

// Leaves option unchanged on failure. Three or more characters are refused before parsing, so
// "007" fails although its number is in range.
bool parseCombination(const std::string& text, int16_t& option) {
  if (text.size() > 2) return false;
  const std::optional<long long> value = platform::parseDecimal(text, 0, kOptionCount - 1);
  if (value) option = static_cast<int16_t>(*value);
  return value.has_value();
}

// Without --option: the AND of the kinds given.
int16_t optionOfKinds(bool names, bool uses, bool comment) {
  // The index adds 1 for names, 2 for uses and 4 for a comment. Names with a comment give index 5,
  // which holds 6, "Names AND Comment".
  static constexpr int16_t kByKinds[8] = {0, 1, 2, 4, 3, 6, 8, 10};
  return kByKinds[(names ? 1 : 0) | (uses ? 2 : 0) | (comment ? 4 : 0)];
}

}  // namespace

bool takeSelectionOption(std::string_view name, const std::string& given, SelectionOptions& o,
                         std::string& error) {
  Selection& s = *o.selection;
  std::string value = given;
  const std::string option = "--" + std::string(name);
  // A word to look for is compared with the log's bytes, code page 437,
  // as the menus take it from the keyboard.
  if (name == "name" || name == "use" || name == "comment") {
    std::string cp437;
    if (!platform::commandLineToCp437(value, cp437))
      return error =
                 option + " '" + value + "' has a character the log cannot hold (code page 437)",
             false;
    value = std::move(cp437);
  }
  if (name == "name") {
    // The count is also the index of the next free slot, so it must be tested before the write.
    if (o.names == kSearchSlots) return error = "at most three --name", false;
    s.searchNames[static_cast<size_t>(o.names++)] = value;
  } else if (name == "use") {
    if (o.uses == kSearchSlots) return error = "at most three --use", false;
    s.searchUses[static_cast<size_t>(o.uses++)] = value;
  } else if (name == "comment") {
    s.searchComment = value;
    o.commentGiven = true;
  } else if (name == "option") {
    if (!parseCombination(value, s.searchOption))
      return error = "--option takes a number from 0 to 13, not '" + value + "'", false;
    o.optionGiven = true;
  } else if (name == "from" || name == "to") {
    int32_t& date = name == "from" ? o.from : o.to;
    if (!parseDate(value, date))
      return error = option + " takes a date as 2026-12-20 or 20261220, not '" + value + "'", false;
    (name == "from" ? o.fromGiven : o.toGiven) = true;
  } else {
    return error = "unknown option '" + option + "'", false;
  }
  return true;
}

bool finishSelection(SelectionOptions& o, std::string& error) {
  Selection& s = *o.selection;
  if (!o.optionGiven) s.searchOption = optionOfKinds(o.names > 0, o.uses > 0, o.commentGiven);
  if (!o.toGiven) {
    // Settings are checked only when the clock has to supply the year; with --to given, neither is
    // consulted.
    if (const std::string problem = platform::settingsProblem(); !problem.empty())
      return error = problem, false;
    o.to = lastDayOfYear(platform::readClock().year);
  }
  if (o.from > o.to) return error = "--from is after --to", false;
  s.startDate = o.from;
  s.stopDate = o.to;
  return true;
}

bool parseDate(const std::string& text, int32_t& date) {
  std::string digits;
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    digits = text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2);
  } else if (text.size() == 8) {
    digits = text;
  } else {
    return false;
  }
  const std::optional<long long> year = platform::parseDecimal(digits.substr(0, 4)),
                                 month = platform::parseDecimal(digits.substr(4, 2)),
                                 dayOfMonth = platform::parseDecimal(digits.substr(6, 2));
  if (!year || !month || !dayOfMonth) return false;
  platform::Stamp day;
  day.year = static_cast<int>(*year);
  day.month = static_cast<int>(*month);
  day.day = static_cast<int>(*dayOfMonth);
  if (!platform::realStamp(day)) return false;
  // Written only after every check, so a failed call leaves date as it was. 2026, 12 and 20 give
  // 20260000 + 1200 + 20 = 20261220, and such numbers compare in calendar order.
  date = day.year * 10000 + day.month * 100 + day.day;
  return true;
}

}  // namespace logs
