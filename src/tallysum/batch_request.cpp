// The batch command line read into a Request: the options every subcommand
// shares, and a subcommand's own. Apart from the subcommands' table, so that
// a program that reads the same options links none of the subcommands.
#include <getopt.h>

#include <cstdio>
#include <cstring>

#include "platform/cli.h"
#include "platform/program.h"
#include "tallysum/batch.h"

namespace tallysum::batch {

namespace {

// getopt_long hands back a long option's number as its result, beside the characters 'o', ':' and
// '?'. The numbers therefore start at 1 and must stay below ':' (58). kExtra comes last, since an
// extra's code is kExtra plus its index: the third extra gets 11 + 2 = 13, and there is room for
// 47.
enum Shared {
  kFormat = 1,
  kLog,
  kName,
  kUse,
  kComment,
  kOption,
  kFrom,
  kTo,
  kOutput,
  kHelp,
  kExtra
};

// kNames is indexed by the values of Shared, so both must keep the same order; slot 0 is a filler.
// Pass no 'o', ':' or '?' here: they lie above kExtra and would index extras.
std::string optionName(int index, std::span<const ExtraOption> extras) {
  static const char* const kNames[] = {"",       "format", "log", "name",   "use", "comment",
                                       "option", "from",   "to",  "output", "help"};
  if (index >= kExtra) return extras[static_cast<size_t>(index - kExtra)].name;
  return index > 0 && index < kExtra ? kNames[index] : "";
}

// At most two digits, so value ends at 99 at most and cannot overflow. "07" reads as 7, a sign or
// a blank fails, and option keeps its old value on failure.
bool parseOption(const char* text, int16_t& option) {
  if (text == nullptr || *text == 0 || std::strlen(text) > 2) return false;
  int value = 0;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9') return false;
    value = value * 10 + (*c - '0');
  }
  if (value >= logs::kOptionCount) return false;
  option = static_cast<int16_t>(value);
  return true;
}

// Without --option: the AND of the kinds given.
int16_t optionOfKinds(bool names, bool uses, bool comment) {
  // The index is a sum of bits, 1 for names, 2 for uses, 4 for the comment. --name with --comment
  // gives 1 + 4 = 5 and so option 6. Entries 3 and 4 look swapped because option 3 is the comment
  // alone and option 4 is names and uses.
  static constexpr int16_t kByKinds[8] = {0, 1, 2, 4, 3, 6, 8, 10};
  return kByKinds[(names ? 1 : 0) | (uses ? 2 : 0) | (comment ? 4 : 0)];
}

}  // namespace

bool parseDate(const std::string& text, int32_t& date) {
  std::string digits;
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    digits = text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2);
  } else if (text.size() == 8) {
    digits = text;
  } else {
    return false;
  }
  // With eight digits assured, std::stoi below can neither throw nor meet a sign.
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  platform::Stamp day;
  day.year = std::stoi(digits.substr(0, 4));
  day.month = std::stoi(digits.substr(4, 2));
  day.day = std::stoi(digits.substr(6, 2));
  // Digits alone are not enough: 2026-02-29 gets this far and is refused here. date is written
  // only afterwards, so a failed call leaves the caller's value.
  if (!platform::realStamp(day)) return false;
  date = day.year * 10000 + day.month * 100 + day.day;
  return true;
}

// Works through getopt_long's global variables, so calls must not overlap. After an error the
// request may hold the options read before it.
bool parseRequest(int argc, char** argv, std::span<const ExtraOption> extras, Request& request,
                  std::string& error) {
  const std::string command = argv[0];
  request.command = command;
  std::vector<option> options = {
      {"format", required_argument, nullptr, kFormat},
      {"log", required_argument, nullptr, kLog},
      {"name", required_argument, nullptr, kName},
      {"use", required_argument, nullptr, kUse},
      {"comment", required_argument, nullptr, kComment},
      {"option", required_argument, nullptr, kOption},
      {"from", required_argument, nullptr, kFrom},
      {"to", required_argument, nullptr, kTo},
      {"output", required_argument, nullptr, kOutput},
      {"help", no_argument, nullptr, kHelp},
  };
  for (size_t i = 0; i < extras.size(); ++i)
    options.push_back({extras[i].name, extras[i].takesValue ? required_argument : no_argument,
                       nullptr, kExtra + static_cast<int>(i)});
  options.push_back({nullptr, 0, nullptr, 0});

  TotalsSettings& s = request.settings;
  int names = 0, uses = 0;
  bool commentGiven = false, optionGiven = false, toGiven = false;
  int32_t from = logs::kDefaultStartDate, to = 0;
  // Keeps getopt_long from printing messages of its own; errors go back through the error
  // argument.
  opterr = 0;
  // 0 rather than 1 makes glibc start over completely, which a second call with another argv in
  // the same process needs.
  optind = 0;
  for (;;) {
    int index = -1;
    // The leading ':' makes a missing value come back as ':' and not as '?', so the two get
    // different messages.
    const int c = getopt_long(argc, argv, ":o:", options.data(), &index);
    if (c == -1) break;
    std::string value = optarg ? optarg : "";
    // A word to look for is compared with the log's bytes, code page 437,
    // as the menus take it from the keyboard.
    if (c == kName || c == kUse || c == kComment) {
      std::string cp437;
      if (!platform::commandLineToCp437(value, cp437))
        return error = std::string("--") + optionName(c, extras) + " '" + value +
                       "' has a character the log cannot hold (code page 437)",
               false;
      value = std::move(cp437);
    }
    switch (c) {
      case kFormat:
        request.format = value;
        break;
      case kLog:
        request.logs.push_back(value);
        break;
      case kName:
        // Checked before the slot is written: names is also the next free index, and values fill
        // the slots from 0 on.
        if (names == logs::kSearchSlots) return error = "at most three --name", false;
        s.searchNames[static_cast<size_t>(names++)] = value;
        break;
      case kUse:
        if (uses == logs::kSearchSlots) return error = "at most three --use", false;
        s.searchUses[static_cast<size_t>(uses++)] = value;
        break;
      case kComment:
        s.searchComment = value;
        commentGiven = true;
        break;
      case kOption:
        if (!parseOption(optarg, s.searchOption))
          return error = "--option takes a number from 0 to 13, not '" + value + "'", false;
        optionGiven = true;
        break;
      case kFrom:
      case kTo: {
        int32_t& date = c == kFrom ? from : to;
        if (!parseDate(value, date))
          return error = std::string("--") + optionName(c, extras) +
                         " takes a date as 2026-12-20 or 20261220, not '" + value + "'",
                 false;
        if (c == kTo)
          toGiven = true;
        else
          request.fromGiven = true;
        break;
      }
      case 'o':
      case kOutput:
        if (value.empty()) return error = "-o needs a file name", false;
        request.output = value;
        break;
      case kHelp:
        // Returns at once, so later words are not looked at and the dates are not yet stored in
        // the settings. An error in an earlier word has already won.
        return request.help = true;
      case ':':
        return error = "option '" + std::string(argv[optind - 1]) + "' needs a value", false;
      case '?':
        return error = "unknown option '" + std::string(argv[optind - 1]) + "'", false;
      default:
        // The cases for 'o', ':' and '?' have to stand above, as these characters are also greater
        // than kExtra.
        if (c >= kExtra) {
          request.extra.emplace_back(optionName(c, extras), value);
          break;
        }
        return error = "unknown option", false;
    }
  }
  // getopt_long moves words that are no options to the end, so the first of them stands at optind.
  if (optind < argc)
    return error = "unexpected argument '" + std::string(argv[optind]) + "'", false;
  // Waits for the end of the loop because the kinds may come in any order; an explicit --option
  // stands as given.
  if (!optionGiven) s.searchOption = optionOfKinds(names > 0, uses > 0, commentGiven);
  request.toGiven = toGiven;
  request.optionGiven = optionGiven;
  if (!toGiven) {
    if (const std::string problem = platform::settingsProblem(); !problem.empty())
      return error = problem, false;
    to = logs::lastDayOfYear(platform::readClock().year);
  }
  // YYYYMMDD numbers compare like the dates, and equal ones make a period of one day. Without
  // --to, a --from after the current year's end fails here too.
  if (from > to) return error = "--from is after --to", false;
  s.startDate = from;
  s.stopDate = to;
  return true;
}

// The pointer leads into request.extra and holds only while that is unchanged. An option without a
// value yields an empty string, so test for nullptr, not for emptiness.
const std::string* extraValue(const Request& request, const char* name) {
  const std::string* last = nullptr;
  for (const auto& [option, value] : request.extra)
    if (option == name) last = &value;
  return last;
}

}  // namespace tallysum::batch
