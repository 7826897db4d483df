/*
 * Turns the command line into an Options value and hands it to the subcommand it names.
 * runTallylog takes any --log before the command, looks the command up in subcommands(), and
 * passes parseOptions the rest of argv with the command in place of the program name. parseOptions
 * offers getopt_long only the options that the command's allowed bits name, so one meant for
 * another command fails as unknown. Text and stamps are checked and converted as they are read,
 * and the first bad value ends the parse with kBadArguments.
 */
#include <getopt.h>

#include <cstring>
#include <vector>

#include "logs/record_view.h"
#include "platform/cli.h"
#include "platform/program.h"
#include "records/counted_string.h"
#include "tallylog/tallylog.h"

namespace tallylog {

namespace {

constexpr size_t kNameCapacity = logs::RecordView::kNameCapacity;
constexpr size_t kCommentCapacity = logs::RecordView::kCommentCapacity;
constexpr std::string_view kPlaceholder = "Other1";

enum OptionId {
  kLog = 256,  // apart from the characters getopt returns
  kName,
  kUse,
  kOn,
  kOff,
  kComment,
  kForce,
  kExpectOn,
  kHelp,
  kSeal,
  kFormat,
  // Must stay last: the values from here up are open-ended, and parseOptions takes every code at
  // or above this one for a selection option.
  kSelect,  // the selection options, kSelect + their index
};

// A name, use or comment of the command line as the record stores it.
bool textField(const char* option, const std::string& value, size_t capacity, bool entryLike,
               std::string& stored, std::string& error) {
  std::string cp437, bad;
  if (!platform::commandLineToCp437(value, cp437, &bad))
    return error = std::string("--") + option + " '" + value + "': '" + bad +
                   "' is no character of code page 437, which the log holds",
           false;
  // Measured after the conversion, so the limit counts the characters as stored, one byte each,
  // and not the UTF-8 bytes typed.
  if (cp437.size() > capacity)
    return error = std::string("--") + option + " '" + value + "' is longer than " +
                   std::to_string(capacity) + " characters",
           false;
  if (entryLike) {
    // As LOG-IN takes a typed entry: blanks alone are none, the lists'
    // placeholder is no value, and the entry is padded to 8.
    if (cp437.find_first_not_of(' ') == std::string::npos)
      return error = std::string("--") + option + " needs a " + option + ", not blanks", false;
    // Found anywhere in the value, not just as the whole of it: "XOther12" is refused too.
    if (cp437.find(kPlaceholder) != std::string::npos)
      return error = std::string("--") + option + " may not hold Other1, the lists' placeholder",
             false;
    cp437 = records::padTo(cp437, kNameCapacity);
  }
  // Set only on success; a refused value leaves stored untouched.
  stored = cp437;
  return true;
}

// A stamp as the log can hold it: a real date and time; year 0 is the mark
// of an entry still open, never a stamp.
bool stampOption(const char* name, const std::string& value, platform::Stamp& stamp,
                 std::string& error) {
  if (!records::parseStampText(value, stamp) || stamp.year == 0)
    return error = std::string("--") + name +
                   " takes a real date and time as 2026-12-20 09:00:00, not '" + value + "'",
           false;
  return true;
}

}  // namespace

Outcome parseOptions(int argc, char** argv, unsigned allowed, Options& o) {
  const std::string command = argv[0];
  o.command = command;
  std::vector<option> options = {{"log", required_argument, nullptr, kLog},
                                 {"help", no_argument, nullptr, kHelp}};
  if (allowed & kOptFields) {
    options.push_back({"name", required_argument, nullptr, kName});
    options.push_back({"use", required_argument, nullptr, kUse});
    options.push_back({"on", required_argument, nullptr, kOn});
    options.push_back({"off", required_argument, nullptr, kOff});
    options.push_back({"comment", required_argument, nullptr, kComment});
    options.push_back({"force", no_argument, nullptr, kForce});
  }
  if (allowed & kOptExpect) options.push_back({"expect-on", required_argument, nullptr, kExpectOn});
  if (allowed & kOptSeal) options.push_back({"seal", required_argument, nullptr, kSeal});
  if (allowed & kOptFormat) options.push_back({"format", required_argument, nullptr, kFormat});
  if (allowed & kOptSelection)
    for (size_t i = 0; i < std::size(logs::kSelectionOptionNames); ++i)
      options.push_back({logs::kSelectionOptionNames[i], required_argument, nullptr,
                         kSelect + static_cast<int>(i)});
  // getopt_long finds the end of the table by this all-zero row.
  options.push_back({nullptr, 0, nullptr, 0});
  logs::SelectionOptions selection;
  selection.selection = &o.selection;
  const auto bad = [&](const std::string& error) {
    return fail(kBadArguments, command + ": " + error);
  };
  // Keeps getopt from printing its own messages; errors go back through the Outcome instead.
  opterr = 0;
  // Zero, rather than 1, makes glibc's getopt start afresh and drop the state of any earlier scan.
  optind = 0;
  for (;;) {
    int index = -1;
    // The leading colon makes a missing value come back as ':' instead of '?', so the two errors
    // below can be told apart.
    const int c = getopt_long(argc, argv, ":", options.data(), &index);
    if (c == -1) break;
    // optarg is null for options without a value, such as --force, and a std::string may not be
    // built from null.
    const std::string value = optarg ? optarg : "";
    std::string stored, error;
    // The offset added when the table was built is taken off again: kSelect + 2 is the name at
    // index 2.
    if (c >= kSelect) {
      if (!logs::takeSelectionOption(logs::kSelectionOptionNames[c - kSelect], value, selection,
                                     error))
        return bad(error);
      continue;
    }
    switch (c) {
      case kLog:
        o.log = value;
        break;
      case kName:
      case kUse:
        if (!textField(c == kName ? "name" : "use", value, kNameCapacity, true, stored, error))
          return bad(error);
        (c == kName ? o.name : o.use) = stored;
        break;
      case kComment:
        if (!textField("comment", value, kCommentCapacity, false, stored, error)) return bad(error);
        o.comment = stored;
        break;
      case kOn:
      case kOff:
      case kExpectOn: {
        platform::Stamp stamp;
        if (!stampOption(c == kOn ? "on" : c == kOff ? "off" : "expect-on", value, stamp, error))
          return bad(error);
        (c == kOn ? o.on : c == kOff ? o.off : o.expectOn) = stamp;
        break;
      }
      case kForce:
        o.force = true;
        break;
      case kSeal:
        o.seal = value;
        break;
      case kFormat:
        o.format = value;
        break;
      case kHelp:
        o.help = true;
        // Returns at once, so later arguments and the closing checks cannot turn a request for
        // help into an error.
        return done();
      case ':':
        return bad("option '" + std::string(argv[optind - 1]) + "' needs a value");
      default:
        return bad("unknown option '" + std::string(argv[optind - 1]) + "'");
    }
  }
  // getopt_long has moved the operands behind the options by now, so they may be typed between
  // options and still end up here in their order.
  for (int i = optind; i < argc; ++i) o.operands.emplace_back(argv[i]);
  if (allowed & kOptSelection) {
    std::string error;
    // Waits until the loop is over, when every selection option has been taken.
    if (!logs::finishSelection(selection, error)) return bad(error);
  } else if (const std::string problem = platform::settingsProblem(); !problem.empty()) {
    return bad(problem);
  }
  return done();
}

Outcome runTallylog(int argc, char** argv, Output& out) {
  // tallylog [--log FILE] COMMAND [OPTION]...: the ledger may be named
  // before the command as after it.
  std::string log;
  int at = 1;
  // Compares five characters only; the sixth then tells "--log=FILE" from "--log FILE" and from a
  // longer word. When repeated, the last one wins.
  while (at < argc && std::strncmp(argv[at], "--log", 5) == 0) {
    const char* arg = argv[at];
    if (arg[5] == '=') {
      log = arg + 6;
      ++at;
    } else if (arg[5] == 0) {
      if (at + 1 >= argc) return fail(kBadArguments, "option '--log' needs a value");
      log = argv[at + 1];
      at += 2;
    } else {
      // A longer word such as "--logs" is left in place and fails below as an unknown command.
      break;
    }
  }
  if (at >= argc) return fail(kBadArguments, "a command is needed (see tallylog --help)");
  for (const Subcommand& command : subcommands()) {
    if (std::strcmp(command.name, argv[at]) != 0) continue;
    Options o;
    // Set before the parse, so a --log after the command replaces this one. With "tallylog --log A
    // COMMAND --log B", at is 3, parseOptions sees the last three arguments, and o.log ends as B.
    o.log = log;
    if (const Outcome parsed = parseOptions(argc - at, argv + at, command.options, o);
        parsed.failed())
      return parsed;
    if (o.help) return out.put(usageText());
    return command.run(o, out);
  }
  return fail(kBadArguments,
              std::string("unknown command '") + argv[at] + "' (see tallylog --help)");
}

}  // namespace tallylog
