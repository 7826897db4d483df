// tallysum's batch command line: a report without the menus, for scripts.
// It runs the same scan and writers as the menus and never opens the
// terminal. Subcommands and report formats are tables: a new one is a row.
#pragma once
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "logs/scan.h"
#include "reports/report.h"
#include "tallysum/settings.h"

namespace tallysum::batch {

inline constexpr int kOk = 0, kFailed = 1, kBadArguments = 2;

// What the options of a subcommand asked for.
struct Request {
  std::string command;  // "report", "summary": the prefix of its messages
  TotalsSettings settings;
  std::vector<std::string> logs;      // host paths; none: the suite's LOGS.PRM
  std::string output;                 // host path; empty: standard output
  std::string format;                 // empty: the subcommand's first format
  std::vector<std::string> alsoRead;  // host paths read for the run (a rates file), kept
  // Options of the subcommand's own (ExtraOption), by name, in order.
  std::vector<std::pair<std::string, std::string>> extra;
  bool help = false;  // --help: the usage text, nothing else parsed
  bool fromGiven = false, toGiven = false, optionGiven = false;
  // What the subcommand read before the run (its rates), for its formats.
  const void* prepared = nullptr;
};

struct ExtraOption {
  const char* name;
  bool takesValue;
};
// The options every subcommand shares (--log, --name, --use, --comment,
// --option, --from, --to, --format, -o) and a subcommand's extras. argv[0]
// is the subcommand's name. false with a one-line error for bad arguments;
// true with help set when --help came first.
bool parseRequest(int argc, char** argv, std::span<const ExtraOption> extras, Request& request,
                  std::string& error);
// The last value of one of the subcommand's options, as with the shared
// ones; nullptr when it was not given.
const std::string* extraValue(const Request& request, const char* name);
// --rates (LOGS.RAT of the suite directory, hostPath empty) or --rates-file
// FILE: whether either was given; problem set when both were.
bool ratesAsked(const Request& request, std::string& hostPath, std::string& problem);
// "2026-12-20" or "20261220" as YYYYMMDD; false for anything else.
bool parseDate(const std::string& text, int32_t& date);

// Every log opened before anything is written; false with the log's name
// and the reason.
bool openLogs(const Request& request, logs::RecordSource& source, std::string& error);

// What a format writes to: the channel on standard output or on the -o
// file (beside it until complete), and that file's path.
struct FormatRun {
  const Request& request;
  logs::RecordSource& source;
  reports::ReportChannel& out;
  bool readError = false;  // set by the format when a log could not be read
  std::string failure;     // a message of the format's own for its error
};
// The error a format returns with run.failure set.
inline constexpr int kFormatFailure = -1;
struct Format {
  const char* name;
  // 0, or the DOS error that stopped the report.
  int (*write)(FormatRun& run);
};
// Opens the output, runs the format, and puts the file in place only when
// it is whole; the exit code, with the message on standard error.
int runFormat(const Request& request, std::span<const Format> formats);

struct Subcommand {
  const char* name;
  int (*run)(int argc, char** argv);  // argv[0] is the subcommand's name
};
std::span<const Subcommand> subcommands();
const Subcommand* findSubcommand(const char* name);
// The usage text of tallysum's command line, ending with a line end.
const char* usageText();
int runReportCommand(int argc, char** argv);
std::span<const Format> reportFormats();

// One line "tallysum: ..." on standard error; returns code.
int fail(int code, const std::string& message);

}  // namespace tallysum::batch
