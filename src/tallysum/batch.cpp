/*
 * Runs tallysum's subcommands from the command line and holds the steps they can share. A
 * subcommand is looked up by name in a table; the report command has parseRequest fill a Request,
 * checks its own options and passes it to runFormat. That opens the logs, picks the format's
 * writer and hands it a FormatRun, which carries the records and the output in and the reason for
 * a failure back. Options and formats come in as tables, so parseRequest and runFormat are not
 * tied to one subcommand. Errors are printed to standard error and returned as the exit code.
 */
#include "tallysum/batch.h"

#include <getopt.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "logs/selection_options.h"
#include "platform/cli.h"
#include "platform/dos.h"
#include "platform/file_copy.h"
#include "platform/output_terminal.h"
#include "platform/program.h"
#include "platform/record_reader.h"
#include "platform/report_file.h"
#include "platform/shared_suite.h"
#include "records/log_record.h"
#include "reports/csv_report.h"
#include "reports/dif.h"
#include "tallysum/invoice_command.h"
#include "tallysum/suite_files.h"
#include "tallysum/summary_command.h"
#include "tallysum/who_command.h"

namespace tallysum::batch {

namespace {

// ---- Report formats: one row each.
int writeEntries(FormatRun& run, reports::OutputType type) {
  // Works on a copy, because the request is const and the layout must follow the format chosen,
  // not the output type the settings came with.
  TotalsSettings settings = run.request.settings;
  settings.outputType = type;
  reports::ReportWriter writer{&run.out, type, false, 0};
  logs::ScanTotals totals;
  return reports::runReport(settings, run.source, writer, totals, &run.readError);
}

int writeShort(FormatRun& run) {
  return writeEntries(run, reports::OutputType::shortReport);
}
int writeLong(FormatRun& run) {
  return writeEntries(run, reports::OutputType::longReport);
}

// --encoding, checked by the report command: code page 437 unless given.
reports::DifEncoding encodingOf(const Request& request) {
  // With several --encoding options the last one wins, as each overwrites the result. The parser's
  // answer can be ignored because runReportCommand has already refused the values it does not
  // know.
  reports::DifEncoding encoding = reports::DifEncoding::cp437;
  for (const auto& [option, value] : request.extra)
    if (option == "encoding") (void)reports::parseDifEncoding(value, encoding);
  return encoding;
}

// Straight from the log, scanned once for the number of rows and once for
// the rows: nothing is written but the output.
int writeDif(FormatRun& run) {
  // Carries the encoding in and the number of replaced characters back. That number is reported on
  // standard error, since standard output may be carrying the DIF itself, and the run still counts
  // as done.
  reports::DifText text;
  text.encoding = encodingOf(run.request);
  if (const int error =
          reports::writeDifReport(run.request.settings, run.source, run.out, text, &run.readError))
    return error;
  if (text.replaced > 0)
    std::fprintf(stderr, "tallysum: report: %llu characters that %s lacks written as ?\n",
                 static_cast<unsigned long long>(text.replaced),
                 reports::difEncodingName(text.encoding));
  return 0;
}

// parseRequest adds these to the shared options. As this is the only row, runReportCommand can
// take each entry of request.extra for an encoding.
constexpr ExtraOption kReportOptions[] = {
    {"encoding", true},
};

// The first row is the default: runFormat falls back on formats.front() when no --format is given,
// so moving short from the top would change what a plain report prints.
constexpr Format kReportFormats[] = {
    {"short", writeShort},
    {"long", writeLong},
    {"dif", writeDif},
    {"csv",
     [](FormatRun& run) {
       return reports::writeCsvReport(run.request.settings, run.source, run.out, &run.readError);
     }},
};

constexpr Subcommand kSubcommands[] = {
    {"report", runReportCommand},
    {"summary", runSummaryCommand},
    {"invoice", runInvoiceCommand},
    {"who", runWhoCommand},
};

// The codes getopt_long gives back for the long options, and the indexes into kNames as well.
// kName to kTo must stay together for the range test in parseRequest, and kExtra must stay last,
// because extra options are numbered from it upward. Starting at 11, the 48th extra would get 58,
// the code of the colon that reports a missing value.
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

// Turns a code back into the option's name: 4 gives use from the table, 11 gives the first extra.
// kNames must keep the order of Shared; its empty first row stands for the unused 0.
std::string optionName(int index, std::span<const ExtraOption> extras) {
  static const char* const kNames[] = {"",       "format", "log", "name",   "use", "comment",
                                       "option", "from",   "to",  "output", "help"};
  if (index >= kExtra) return extras[static_cast<size_t>(index - kExtra)].name;
  return index > 0 && index < kExtra ? kNames[index] : "";
}

}  // namespace

// Gives back the code it was passed, so a caller can report the error and leave in one return
// statement.
int fail(int code, const std::string& message) {
  std::fprintf(stderr, "tallysum: %s\n", message.c_str());
  return code;
}

bool parseDate(const std::string& text, int32_t& date) {
  return logs::parseDate(text, date);
}

// argv[0] must be the subcommand's name, which is kept for the messages and skipped by the scan.
// On false, error is set and the request may be half filled. On true, help has to be looked at
// first, since a request for help leaves the rest unfinished.
bool parseRequest(int argc, char** argv, std::span<const ExtraOption> extras, Request& request,
                  std::string& error) {
  const std::string command = argv[0];
  request.command = command;
  std::vector<option> options = {
      {"format", required_argument, nullptr, kFormat},
      {"log", required_argument, nullptr, kLog},
      {logs::kSelectionOptionNames[0], required_argument, nullptr, kName},
      {logs::kSelectionOptionNames[1], required_argument, nullptr, kUse},
      {logs::kSelectionOptionNames[2], required_argument, nullptr, kComment},
      {logs::kSelectionOptionNames[3], required_argument, nullptr, kOption},
      {logs::kSelectionOptionNames[4], required_argument, nullptr, kFrom},
      {logs::kSelectionOptionNames[5], required_argument, nullptr, kTo},
      {"output", required_argument, nullptr, kOutput},
      {"help", no_argument, nullptr, kHelp},
  };
  // An extra is numbered kExtra plus its place in the span, which optionName undoes to find the
  // name again.
  for (size_t i = 0; i < extras.size(); ++i)
    options.push_back({extras[i].name, extras[i].takesValue ? required_argument : no_argument,
                       nullptr, kExtra + static_cast<int>(i)});
  // getopt_long knows the end of the table by this row of zeros.
  options.push_back({nullptr, 0, nullptr, 0});

  logs::SelectionOptions selection;
  selection.selection = &request.settings;
  // Switches off getopt's own messages, because the wording goes into error and is printed by the
  // caller.
  opterr = 0;
  // In glibc a zero makes the scan start afresh, so nothing is left over from an earlier one in
  // the same process. Reading still begins at argv[1].
  optind = 0;
  for (;;) {
    int index = -1;
    // The leading colon makes a missing value come back as a colon and not as a question mark, so
    // the two mistakes can get different messages. The o is the short form of --output.
    const int c = getopt_long(argc, argv, ":o:", options.data(), &index);
    if (c == -1) break;
    // optarg is null for an option that takes no value, and a string must not be built from null.
    std::string value = optarg ? optarg : "";
    // The six selection options go by name to one shared handler: --use arrives as 4, which
    // optionName turns back into use.
    if (c >= kName && c <= kTo) {
      if (!logs::takeSelectionOption(optionName(c, extras), value, selection, error)) return false;
      continue;
    }
    switch (c) {
      case kFormat:
        request.format = value;
        break;
      case kLog:
        request.logs.push_back(value);
        break;
      case 'o':
      case kOutput:
        // An empty name has to be refused here, because runFormat takes an empty output to mean
        // standard output. The comma sets error first and then returns false.
        if (value.empty()) return error = "-o needs a file name", false;
        request.output = value;
        break;
      case kHelp:
        // Leaves at once with true, before the selection is finished, so help is given even beside
        // options that do not go together. Arguments after it are not looked at.
        return request.help = true;
      case ':':
        return error = "option '" + std::string(argv[optind - 1]) + "' needs a value", false;
      case '?':
        return error = "unknown option '" + std::string(argv[optind - 1]) + "'", false;
      default:
        // Reached by codes that no case above took. In the report command --encoding utf8 arrives
        // as 11 and is stored as the pair encoding and utf8; repeated options are kept in the
        // order given.
        if (c >= kExtra) {
          request.extra.emplace_back(optionName(c, extras), value);
          break;
        }
        return error = "unknown option", false;
    }
  }
  // The GNU scan moves plain arguments behind the options, so one that stood between them is found
  // here too.
  if (optind < argc)
    return error = "unexpected argument '" + std::string(argv[optind]) + "'", false;
  // Has to follow the loop, when the selection options have all been taken. The three given flags
  // are copied only after it succeeds.
  if (!logs::finishSelection(selection, error)) return false;
  request.fromGiven = selection.fromGiven;
  request.toGiven = selection.toGiven;
  request.optionGiven = selection.optionGiven;
  return true;
}

// The last of several wins. Null means the option was not given, while one without a value is
// found as an empty text. The pointer leads into request.extra and is good only while that list
// stays unchanged.
const std::string* extraValue(const Request& request, const char* name) {
  const std::string* last = nullptr;
  for (const auto& [option, value] : request.extra)
    if (option == name) last = &value;
  return last;
}

// The result tells whether rates were asked for at all. Both options together also give true, so
// the caller has to look at problem as well. With --rates alone hostPath stays empty.
bool ratesAsked(const Request& request, std::string& hostPath, std::string& problem) {
  const bool suite = extraValue(request, "rates") != nullptr;
  const std::string* file = extraValue(request, "rates-file");
  problem = suite && file != nullptr ? "--rates or --rates-file, not both" : "";
  hostPath = file != nullptr ? *file : "";
  return suite || file != nullptr;
}

// Fills source with open readers in the order the logs were named. On false it may already hold
// the logs opened before the one that failed, so it is not to be used then.
bool openLogs(const Request& request, logs::RecordSource& source, std::string& error) {
  source.logs.clear();
  if (request.logs.empty()) {
    // The suite directory's LOGS.PRM, found in any case as the programs do.
    const std::string directory = platform::programDirectoryPath();
    if (directory.empty()) {
      error = "TALLIX_DRIVES maps no drive that holds this program's directory";
      return false;
    }
    // The two branches give different kinds of path: a host path for the shared suite, otherwise a
    // DOS path made from the program's directory. Each needs its own open call below.
    const bool shared = platform::sharedSuite().shared;
    const std::string log = shared ? platform::suiteFileHostPath(platform::SuiteRole::ledger)
                                   : directory + std::string(kDefaultLogFile);
    platform::RecordReader reader;
    if (const int e = shared ? reader.openHost(log, records::kLogRecordSize)
                             : reader.openDos(log, records::kLogRecordSize)) {
      error = log + ": " + platform::dosErrorText(e);
      return false;
    }
    source.logs.push_back(std::move(reader));
    return true;
  }
  // Keeps the identity of each file opened, with the path it was first named by for the message. A
  // repeated log is only warned about: its reader is dropped and the run goes on.
  std::vector<std::pair<platform::FileIdentity, std::string>> opened;
  for (const std::string& path : request.logs) {
    platform::RecordReader reader;
    if (const int e = reader.openHost(path, records::kLogRecordSize)) {
      // A log is measured before it is read, and read by several threads:
      // a pipe (/dev/stdin, <(...)) cannot be, so it is said what it is.
      const std::string kind = platform::entryKindOf(path);
      error = path + ": " +
              (kind.empty() ? std::string(platform::dosErrorText(e))
                            : "is " + kind + ", not a file; save the log to a file and name that");
      return false;
    }
    // One ledger named twice (two paths, a link) would be billed twice.
    const auto same = std::find_if(opened.begin(), opened.end(),
                                   [&](const auto& o) { return o.first == reader.identity(); });
    if (same != opened.end()) {
      std::fprintf(stderr, "tallysum: %s: %s is the same log as %s: read once\n",
                   request.command.c_str(), path.c_str(), same->second.c_str());
      continue;
    }
    opened.emplace_back(reader.identity(), path);
    source.logs.push_back(std::move(reader));
  }
  return true;
}

// formats must not be empty, since its first row is taken as the default. The tests on the output
// come before createHost, so a refused request has created no file.
int runFormat(const Request& request, std::span<const Format> formats) {
  const Format* format = request.format.empty() ? &formats.front() : nullptr;
  std::string known;
  // Goes on after a match, so that known ends up listing the whole table for the message: short,
  // long, dif, csv in the case of report.
  for (const Format& f : formats) {
    if (request.format == f.name) format = &f;
    known += (known.empty() ? "" : ", ") + std::string(f.name);
  }
  if (format == nullptr)
    return fail(kBadArguments,
                request.command + ": unknown --format '" + request.format + "' (" + known + ")");
  // Asked before the logs are opened, so a bad setting gets its own message and the exit code for
  // bad arguments.
  if (const std::string problem = platform::settingsProblem(); !problem.empty())
    return fail(kBadArguments, problem);

  logs::RecordSource source;
  std::string error;
  if (!openLogs(request, source, error)) return fail(kFailed, error);

  if (request.output.empty()) {
    if (!platform::standardOutputTerminal().open)
      return fail(kFailed, request.command + ": standard output is closed; give -o FILE");
    reports::ReportChannel out(reports::writeToStandardOutput, nullptr);
    FormatRun run{request, source, out, false, {}};
    // A message the writer left in failure goes first. Otherwise readError tells which side the
    // error number belongs to, the log or the output.
    if (const int e = format->write(run))
      return fail(kFailed, !run.failure.empty()
                               ? run.failure
                               : std::string(run.readError ? "reading the log: " : "writing: ") +
                                     platform::dosErrorText(e));
    return kOk;
  }
  // A directory is an output that cannot be written, not a bad argument.
  if (platform::entryKindOf(request.output) == "a directory")
    return fail(kFailed, request.output + ": is a directory; nothing written");
  platform::FileIdentity target;
  // Compares identities and not names, so a link or a second path to the rates file is caught too.
  // A target whose identity cannot be had is not compared.
  if (platform::hostFileIdentity(request.output, target))
    for (const std::string& read : request.alsoRead) {
      platform::FileIdentity identity;
      if (platform::hostFileIdentity(read, identity) && identity == target)
        return fail(kBadArguments,
                    request.output + ": is the rates file being read; not written over");
    }
  // Needs the opened logs, so it follows openLogs, and it must come before createHost, which is
  // the first step to create anything for the output.
  if (const std::string refusal = targetRefusal(request.output, source); !refusal.empty())
    return fail(kBadArguments, request.output + ": " + refusal + "; not written over");
  platform::OutputFile file;
  if (const int e = file.createHost(request.output)) {
    const std::string fifo = fifoWithoutReader(request.output, e);
    return fail(kFailed, request.output + ": " + (fifo.empty() ? platform::dosErrorText(e) : fifo));
  }
  reports::ReportChannel out(reports::writeToOutputFile, &file);
  FormatRun run{request, source, out, false, {}};
  // A writer that returns 0 is not enough, because commit can fail as well; its error then leaves
  // by the same way as a write error. After a failed write commit is not tried.
  int e = format->write(run);
  if (e == 0) e = file.commit();
  if (e != 0) {
    file.discard();  // the file of that name stays as it was
    if (!run.failure.empty()) return fail(kFailed, run.failure);
    return fail(kFailed, run.readError
                             ? "reading the log: " + std::string(platform::dosErrorText(e))
                             : request.output + ": " + platform::dosErrorText(e));
  }
  return kOk;
}

std::span<const Subcommand> subcommands() {
  return kSubcommands;
}
std::span<const Format> reportFormats() {
  return kReportFormats;
}

// Names must match whole and in the same case. A null name, as from an empty argument list, gives
// null; it is tested first because strcmp may not be handed one.
const Subcommand* findSubcommand(const char* name) {
  for (const Subcommand& s : kSubcommands)
    if (name != nullptr && std::strcmp(s.name, name) == 0) return &s;
  return nullptr;
}

int runReportCommand(int argc, char** argv) {
  Request request;
  request.settings = TotalsSettings{};
  std::string error;
  if (!parseRequest(argc, argv, kReportOptions, request, error))
    return fail(kBadArguments, "report: " + error);
  // Help is answered before the encoding is checked, so it is printed even beside a bad
  // --encoding.
  if (request.help) {
    std::fputs(usageText(), stdout);
    return kOk;
  }
  // Tests each --encoding given, not just the last one that encodingOf will use. Without --format
  // the format is still empty at this point, so --encoding alone is refused too.
  for (const auto& [option, value] : request.extra) {
    reports::DifEncoding unused;
    if (!reports::parseDifEncoding(value, unused))
      return fail(kBadArguments,
                  "report: --encoding takes cp437, latin1 or utf8, not '" + value + "'");
    if (request.format != "dif")
      return fail(kBadArguments, "report: --encoding is for --format dif (CSV is always UTF-8)");
  }
  return runFormat(request, kReportFormats);
}

const char* usageText() {
  // Built on the first call and kept for the rest of the program, so the pointer returned stays
  // good. With a plain local string it would dangle as soon as the function returned.
  static const std::string text = [] {
    std::string t =
        "Usage: tallysum\n"
        "       tallysum report [OPTION]...\n"
        "       tallysum summary --by KEY[,KEY...] [--chart] [--rates] [OPTION]...\n"
        "       tallysum invoice --use USE --from DATE --to DATE --rates [OPTION]...\n"
        "       tallysum who [--format text|csv]\n"
        "       tallysum --help | --version\n"
        "\n"
        "Without arguments tallysum starts its menus in the terminal (80 x 25).\n"
        "\n"
        "tallysum report writes the report of the selected entries, and the TOTAL line,\n"
        "to standard output without opening the terminal: the bytes the menus write to\n"
        "a report file.\n"
        "\n"
        "  --format FORMAT          short, long, dif or csv (default short)\n"
        "  --encoding ENC           the DIF's text: cp437 (the default, as the menus\n"
        "                           write it), latin1 (read as it is by LibreOffice and\n"
        "                           gnumeric; a character it lacks is a ?) or utf8\n"
        "  --log FILE               a log to read; several are read one after the other\n"
        "                           as one log (default: the suite directory's LOGS.PRM)\n"
        "  --name WORD              a name to look for, up to three times\n"
        "  --use WORD               a use to look for, up to three times\n"
        "  --comment WORD           a text to look for in the comment\n"
        "  --option N               the search combination, 0 to 13 (below); default:\n"
        "                           the AND of the kinds given, 0 when none is given\n"
        "  --from DATE, --to DATE   the date range, as 2026-12-20 or 20261220; default\n"
        "                           1980-01-01 to 31 December of the current year\n"
        "  -o, --output FILE        write FILE, whole or not at all, not standard output\n"
        "\n"
        "Words are found in any case anywhere in a name, use or comment (jo finds JOHN\n"
        "and MAJOR); a name or use is cut at its first blank. An entry is in the range\n"
        "when both its log-on and its log-off day are.\n"
        "\n"
        "Search combinations:\n";
    // Takes the numbers and labels from the selection code itself, so the list in the help follows
    // kOptionCount.
    for (int i = 0; i < logs::kOptionCount; ++i) {
      char line[64];
      // snprintf never writes past the buffer: a line is cut at 63 characters, and a label long
      // enough for that would lose its line break.
      std::snprintf(line, sizeof line, "  %2d  %s\n", i, std::string(logs::optionLabel(i)).c_str());
      t += line;
    }
    t += summaryUsageText();
    t += invoiceUsageText();
    t += whoUsageText();
    t += "\n"
         "Settings: TALLIX_DRIVES (the drive map), TALLIX_CLOCK (a fixed clock; with the\n"
         "suite's clock correction it gives the current year), TALLIX_PRINTER (the\n"
         "printer device; unset: the print spooler), TALLIX_PRINTER_STATUS (printer\n"
         "status bytes to report), NO_COLOR (a monochrome screen).\n"
         "\n"
         "The layouts of the reports, the DIF and the CSV: man 5 tallix.\n"
         "\n"
         "Exit codes: 0 done; 1 a log could not be opened or read, or the output not\n"
         "written (a file named by -o then stays as it was); 2 bad arguments or settings.\n";
    return t;
  }();
  return text.c_str();
}

}  // namespace tallysum::batch
