/*
 * Turns the command line and the password line into checked values, and these into the record that
 * is written. parseOptions collects the arguments, checking desktop commands as they arrive and
 * the name and use lists at the end. buildRecord repeats none of these checks: it copies texts
 * into fixed places and relies on parseOptions and readPassword having run first. A check that
 * fails sets the error text and returns false, and the caller passes this on at once, so one
 * message comes out per run.
 */
#include <getopt.h>

#include <cstdio>
#include <string>

#include "records/scramble.h"
#include "tallycfg/tallycfg.h"

namespace tallycfg {

namespace {

constexpr size_t kEntryWidth = 8;
constexpr size_t kPasswordWidth = 8;

bool printableAscii(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// Goes through printable, so that a control character in an argument reaches the terminal as \xNN
// and cannot break the one-line message.
std::string quoted(std::string_view text) {
  return "\"" + printable(text) + "\"";
}

// LOG-IN shows entries left-aligned in 9-column boxes and counts an entry of
// eight blanks as unused, so such entries would leave gaps in its lists.
bool checkEntry(const char* kind, const std::string& text, std::string& error) {
  // Also true for an empty text, so text[0] further down has a character to look at.
  if (text.find_first_not_of(' ') == std::string::npos) {
    error = std::string("empty ") + kind;
    return false;
  }
  if (!printableAscii(text)) {
    error = std::string(kind) + " " + quoted(text) + " has a character that is not printable ASCII";
    return false;
  }
  if (text.size() > kEntryWidth) {
    error = std::string(kind) + " " + quoted(text) + " is longer than 8 characters";
    return false;
  }
  if (text[0] == ' ') {
    error = std::string(kind) + " " + quoted(text) + " starts with a blank";
    return false;
  }
  return true;
}

// Accepts one to kListEntries entries and stops at the first bad one. The upper limit matters to
// buildRecord, which fills exactly that many places and would drop the rest without a word.
bool checkList(const char* kind, const std::vector<std::string>& list, std::string& error) {
  if (list.empty()) {
    error = std::string("no --") + kind + " given";
    return false;
  }
  if (list.size() > static_cast<size_t>(records::kListEntries)) {
    error = std::string("more than 8 ") + kind + "s";
    return false;
  }
  for (const std::string& entry : list) {
    if (!checkEntry(kind, entry, error)) return false;
  }
  return true;
}

// Both ends of the range belong to the slice, hence the + 1: a range from 41 to 80 would hold 40
// characters.
size_t sliceWidth(int use) {
  records::SliceRange range = records::desktopSliceRange(use);
  return static_cast<size_t>(range.last - range.first + 1);
}

bool parseDesktop(const std::string& useText, const std::string& text, Options& options,
                  std::string& error) {
  // Exactly one digit is taken, so "", "12" and "02" are refused and use - 1 stays within 0 to 5,
  // the indexes of options.desktop.
  if (useText.size() != 1 || useText[0] < '1' || useText[0] > '6') {
    error = "--desktop use " + quoted(useText) + " is not 1 to 6";
    return false;
  }
  int use = useText[0] - '0';
  // Tests whether a text was given, not whether it has characters: after "2:" a second "2:DIR" is
  // still a repeat.
  if (options.desktop[use - 1]) {
    error = "--desktop " + useText + " given twice";
    return false;
  }
  if (!printableAscii(text)) {
    error = "desktop commands for use " + useText + " have a character that is not printable ASCII";
    return false;
  }
  // buildRecord copies the text without a limit of its own; a longer one would run into the next
  // slice or past the field.
  if (text.size() > sliceWidth(use)) {
    error = "desktop commands for use " + useText + " are " + std::to_string(text.size()) +
            " characters, more than " + std::to_string(sliceWidth(use));
    return false;
  }
  options.desktop[use - 1] = text;
  return true;
}

}  // namespace

// The unsigned type keeps c >> 4 within 0 to 15 for bytes from 0x80 up: 0xE9 becomes \xE9. A
// backslash is printable and passes unchanged, so the result cannot always be turned back into the
// original.
std::string printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c <= 0x7E) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

namespace {

// Numbered from 256, above any single character, so that these codes never meet the 1, ':' or '?'
// that getopt_long returns, and optopt >= kName means a known long option.
enum OptionCode { kName = 256, kUse, kPasswordStdin, kDesktop, kShow, kShare, kHelp, kVersion };

// The null flag pointers make getopt_long return the code itself. The row of zeros ends the table
// and must stay last.
constexpr option kLongOptions[] = {
    {"name", required_argument, nullptr, kName},
    {"use", required_argument, nullptr, kUse},
    {"password-stdin", no_argument, nullptr, kPasswordStdin},
    {"desktop", required_argument, nullptr, kDesktop},
    {"show", no_argument, nullptr, kShow},
    {"share", required_argument, nullptr, kShare},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

const char* longName(int code) {
  for (const option& o : kLongOptions) {
    if (o.val == code) return o.name;
  }
  return "";
}

// K:TEXT, K the use; the colon keeps the whole slice one argument.
bool parseDesktopArgument(const std::string& argument, Options& options, std::string& error) {
  // Only the first colon separates: "2:CD C:\GAMES" gives use "2" and the text "CD C:\GAMES".
  const size_t colon = argument.find(':');
  if (colon == std::string::npos) {
    // The example is built from what was typed: "--desktop 3" is answered with "--desktop 3:TEXT",
    // an empty argument with "2:TEXT".
    error = "--desktop takes K:TEXT in one argument, as --desktop " +
            (argument.empty() ? std::string("2") : printable(argument)) + ":TEXT";
    return false;
  }
  return parseDesktop(argument.substr(0, colon), argument.substr(colon + 1), options, error);
}

}  // namespace

// Works in two steps: the scan gathers values in any order, then the checks that need the whole
// line run, such as the single FILE and the options that exclude each other. On false, options may
// be partly filled and must not be used.
bool parseOptions(int argc, char** argv, Options& options, std::string& error) {
  bool writeOptionGiven = false;
  std::vector<std::string> files;
  // Our own messages, in the one-line form of every other error.
  opterr = 0;
  optind = 0;  // a fresh scan, whoever parsed before
  int code;
  // "-": FILE is taken where it stands, also under POSIXLY_CORRECT; ":": a
  // missing value is told from an unknown option.
  while ((code = getopt_long(argc, argv, "-:", kLongOptions, nullptr)) != -1) {
    const std::string value = optarg != nullptr ? optarg : "";
    switch (code) {
      // The leading "-" hands over each argument that is not an option as code 1, so FILE may
      // stand before, between or after the options.
      case 1:
        files.push_back(value);
        break;
      case kName:
      case kUse:
        (code == kName ? options.names : options.uses).push_back(value);
        writeOptionGiven = true;
        break;
      case kPasswordStdin:
        options.passwordFromStdin = true;
        writeOptionGiven = true;
        break;
      case kDesktop:
        if (!parseDesktopArgument(value, options, error)) return false;
        writeOptionGiven = true;
        break;
      case kShow:
        options.mode = Mode::show;
        break;
      case kShare:
        options.mode = Mode::share;
        options.shareGroup = value;
        break;
      case kHelp:
        // Leaves before the checks on FILE and the lists, so that --help works alone. An error
        // earlier on the line has already been reported by then.
        options.mode = Mode::help;
        return true;
      case kVersion:
        options.mode = Mode::version;
        return true;
      case ':':
        error = std::string("--") + longName(optopt) +
                (optopt == kDesktop ? " needs K:TEXT"
                 : optopt == kShare ? " needs GROUP DIR"
                                    : " needs a TEXT");
        return false;
      default: {
        // Three cases meet here. A known option with an unwanted value, as "--show=x", has its
        // code in optopt; an unknown letter has that letter there; an unknown long option leaves
        // 0. The letter is shown by itself because in a group such as "-xy" optind may not have
        // moved on yet.
        const std::string given = optopt >= kName ? argv[optind - 1]
                                  : optopt != 0   ? std::string("-") + static_cast<char>(optopt)
                                                  : argv[optind - 1];
        error =
            optopt >= kName ? quoted(given) + " takes no value" : "unknown option " + quoted(given);
        return false;
      }
    }
  }
  // Arguments after "--" are not handed out by the scan and are collected here, so that a FILE
  // whose name starts with "-" can be given.
  for (int i = optind; i < argc; ++i) files.emplace_back(argv[i]);
  if (files.size() > 1) {
    error = "more than one FILE: " + quoted(files[0]) + " and " + quoted(files[1]);
    return false;
  }
  if (files.empty() || files[0].empty()) {
    error = "missing FILE (see tallycfg --help)";
    return false;
  }
  options.file = files[0];
  if (options.mode == Mode::show || options.mode == Mode::share) {
    // Other options may stand before or after --show and --share, so the clash can be judged only
    // once the scan is over.
    if (writeOptionGiven) {
      error =
          options.mode == Mode::show ? "--show takes only FILE" : "--share takes only GROUP DIR";
      return false;
    }
    if (options.mode == Mode::share && options.shareGroup.empty()) {
      error = "--share needs GROUP DIR";
      return false;
    }
    return true;
  }
  return checkList("name", options.names, error) && checkList("use", options.uses, error);
}

// Standard input rather than an argument, so the password never shows in the
// process list. The text is never echoed, not even in an error.
bool readPassword(std::string& password, std::string& error) {
  password.clear();
  bool anything = false;
  bool tooLong = false;
  for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
    anything = true;
    // Keeps up to ten characters: eight, a carriage return, and one more. Nine letters and a
    // carriage return still leave nine after the return is cut, which is too long. From the
    // eleventh on, characters are read but only noted in tooLong.
    if (password.size() <= kPasswordWidth + 1) {
      password += static_cast<char>(c);
    } else {
      tooLong = true;
    }
  }
  // getchar returns EOF for a failed read as well as for the end of input; without this a broken
  // read could pass as a complete password.
  if (std::ferror(stdin)) {
    error = "cannot read the password from standard input";
    return false;
  }
  // A line ending in CR LF leaves its CR here, which would otherwise count as a ninth character.
  if (!password.empty() && password.back() == '\r') password.pop_back();
  // Tells input that ended without a single byte from an empty line; the latter has its newline
  // and is reported below as an empty password.
  if (!anything && std::feof(stdin)) {
    error = "no password on standard input";
    return false;
  }
  // All blanks is what Return alone types at the log-on prompt.
  if (password.find_first_not_of(' ') == std::string::npos) {
    error = "empty password";
    return false;
  }
  if (tooLong || password.size() > kPasswordWidth) {
    error = "password is longer than 8 characters";
    return false;
  }
  if (!printableAscii(password)) {
    error = "password has a character that is not printable ASCII";
    return false;
  }
  return true;
}

// Expects checked input: at most 8 characters per entry and password, and desktop texts that fit
// their slices.
records::ConfigRecord buildRecord(const Options& options, std::string_view password) {
  using records::CountedString;
  records::ConfigRecord r;
  const std::string blanks(kEntryWidth, ' ');
  for (int i = 0; i < records::kListEntries; ++i) {
    size_t at = static_cast<size_t>(i);
    // Each place in the lists is filled: "Ann" is stored with five blanks behind it, and places
    // past the given entries hold eight blanks, which count as unused.
    r.names[i] = CountedString<8>::of(
        at < options.names.size() ? records::padTo(options.names[at], kEntryWidth) : blanks);
    r.uses[i] = CountedString<8>::of(
        at < options.uses.size() ? records::padTo(options.uses[at], kEntryWidth) : blanks);
  }

  // Without a password the field is a single blank; with one it is nine long, "Y" followed by the
  // eight scrambled bytes.
  if (password.empty()) {
    r.passwordField = CountedString<9>::of(" ");
  } else {
    std::array<uint8_t, 8> stored = records::scramblePassword(password);
    r.passwordField.length = 9;
    r.passwordField.chars[0] = 'Y';
    std::copy(stored.begin(), stored.end(), r.passwordField.chars.begin() + 1);
  }

  // Blanks throughout, so that each slice is blank where nothing was given.
  r.desktopCommands.length = 240;
  r.desktopCommands.chars.fill(' ');
  bool anyDesktop = false;
  for (int use = 1; use <= records::kDesktopSlices; ++use) {
    const std::optional<std::string>& text = options.desktop[use - 1];
    // An empty text still counts as given, so "--desktop 2:" leaves the slice blank but sets the
    // flag.
    if (!text) continue;
    anyDesktop = true;
    records::SliceRange range = records::desktopSliceRange(use);
    // Positions in the range count from 1, the array from 0. Shorter texts keep the blanks already
    // behind them.
    std::copy(text->begin(), text->end(), r.desktopCommands.chars.begin() + (range.first - 1));
  }
  // The first character of the field is the flag for all six slices, which is why use 1 has 39
  // characters and the others 40.
  if (anyDesktop) r.desktopCommands.chars[0] = 'Y';
  return r;
}

// The limits given here (8 entries, 8 characters, 39 and 40, 422 bytes) are plain text and must be
// changed together with the checks and the record.
const char* usageText() {
  return R"(Usage: tallycfg FILE --name TEXT... --use TEXT... [--password-stdin]
                     [--desktop K:TEXT]...
       tallycfg --show FILE
       tallycfg --share GROUP DIR
       tallycfg --help | --version

Writes FILE as a configuration file for log-in (one record of 422 bytes), or
shows one. FILE is a path of this system, used as given; it is replaced only
once the whole record has been written beside it. Options take their value
as the next argument or after "=" (--name=Ann); "--" ends the options.

  --name TEXT       a name offered at log-on; give it once per name, up to 8,
                    in the order to be shown
  --use TEXT        a use offered at log-on, likewise up to 8
                    Names and uses are 1 to 8 printable ASCII characters, not
                    starting with a blank; they are stored padded with blanks
                    to 8. An entry Other1, placed last, lets the person type a
                    name or use that is not in the list.
  --password-stdin  lock the file with a password: the first line of standard
                    input, 1 to 8 printable characters, stored scrambled with
                    the key TALLIX_SCRAMBLE_KEY (or the built-in key)
  --desktop K:TEXT  commands TEXT for use K (1 to 6) that log-in writes to
                    LOGS1.BAT for the calling batch file, as --desktop
                    '2:CD \GAMES|GAMEMENU'; "|" separates lines. Up to 39
                    characters for use 1, 40 for uses 2 to 6; uses 7 and 8 have
                    none. Any --desktop switches the batch file on; without one
                    the commands field is 240 blanks with a blank flag and
                    log-in writes no LOGS1.BAT.
  --show FILE       list the names, uses, password, desktop flag and the six
                    desktop command slices of FILE (each in quotes)
  --share GROUP DIR share the suite in DIR (its programs' directory) among
                    the members of GROUP on this host: each member's own open
                    entry goes in DIR/shared/open; the lock, the ledger and
                    the journal (started) in DIR/shared, writable by GROUP;
                    the programs and LOGS.CNF stay yours alone to write; the
                    host's clock is the system's. Sharing again changes
                    nothing.
  --help            print this text
  --version         print the suite's version

Settings (environment variables):
  TALLIX_SCRAMBLE_KEY  the 8-character key of passwords; log-in must see the
                       same one

Exit codes:
  0  success
  2  bad input or a file that cannot be read or written, with a one-line
     message, and FILE left as it was

See tallycfg(1) and tallix(5).
)";
}

}  // namespace tallycfg
