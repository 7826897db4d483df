/*
 * Lists who is logged on at the moment, as aligned text or CSV. runWhoCommand checks its options,
 * takes the time once and has readEntry turn each open-entry file into an OpenEntry. The lines
 * collect in one string that is written at the end. An entry that cannot be read or is damaged
 * goes to standard error and makes the exit code kFailed, while the others are still listed.
 */
#include "tallysum/who_command.h"

#include <getopt.h>

#include <cstdio>
#include <string>
#include <vector>

#include "logs/elapsed.h"
#include "platform/dos.h"
#include "platform/ledger_file.h"
#include "platform/program.h"
#include "platform/report_file.h"
#include "platform/shared_suite.h"
#include "platform/text_parts.h"
#include "records/counted_string.h"
#include "records/log_record.h"
#include "records/stamp_text.h"
#include "reports/csv.h"
#include "reports/figures.h"
#include "tallysum/batch.h"

namespace tallysum::batch {

namespace {

// When problem is set, only user is filled in beside it, so the caller has to test problem before
// it uses the rest.
struct OpenEntry {
  std::string user, since, elapsed;
  records::LogRecord record;
  std::string problem;  // the file holds no entry the suite could have written
};

// The text up to its trailing blanks, as the screen shows it (code page 437
// as UTF-8).
template <size_t N>
std::string shown(const records::CountedString<N>& text) {
  std::string out;
  const std::string_view cp437 = platform::withoutTrailingBlanks(text.view());
  reports::appendCp437AsUtf8(out, reinterpret_cast<const uint8_t*>(cp437.data()), cp437.size());
  return out;
}

// Unlike shown(), hands the code page 437 bytes to the row as they are and leaves their conversion
// to it.
template <size_t N>
void cp437Field(reports::CsvRow& row, const records::CountedString<N>& text) {
  const std::string_view cp437 = platform::withoutTrailingBlanks(text.view());
  row.cp437Field(reinterpret_cast<const uint8_t*>(cp437.data()), cp437.size());
}

// The sign is put on separately, so formatHms never gets a negative number: -90 becomes "-" and
// the text for 90. This happens when the log-on lies after the clock's time.
std::string elapsedText(long long seconds) {
  return seconds < 0 ? "-" + reports::formatHms(-seconds) : reports::formatHms(seconds);
}

// Read without following a link and never waiting on a FIFO.
OpenEntry readEntry(const platform::OpenEntryFile& file, const platform::Stamp& now) {
  OpenEntry entry;
  entry.user = file.user;
  platform::LedgerFile open;
  platform::LedgerRefusal refusal;
  records::LogRecordBytes bytes{};
  // The order matters: opening can succeed for a file that does not exist, and the size is
  // compared before the read so that a file shorter than one record is refused. Of a longer file
  // only the first record is read.
  if (open.open(file.hostPath, false, refusal) != 0 || !open.exists() ||
      open.size() < static_cast<long long>(bytes.size()) ||
      open.readAt(0, bytes.data(), bytes.size()) != 0) {
    entry.problem = "cannot be read";
    return entry;
  }
  // Checked on the raw bytes, before anything is decoded from them.
  if (const records::LogRecordFault fault = records::logRecordFault(bytes.data());
      fault != records::LogRecordFault::none) {
    entry.problem = std::string("is damaged (") + records::logRecordFaultText(fault) + ")";
    return entry;
  }
  records::LogRecord& record = entry.record;
  record = records::decodeLogRecord(bytes.data());
  entry.since = records::stampText(record.logOn);
  // An interrupted log-off: its stamp, not now.
  if (!records::hasLogOffStamp(record)) record.logOff = now;
  // By now logOff is filled in either way, so the time runs from log-on to a real stamp.
  entry.elapsed = elapsedText(logs::elapsedSecondsAtLogOff(record));
  return entry;
}

// text is UTF-8: padded by the columns it takes, not its bytes.
std::string padded(const std::string& text, size_t width) {
  // Text that fills the width still gets one blank, so columns never run together: with width 9,
  // "ANN" gets six blanks and a text of 12 columns gets one.
  const size_t columns = platform::utf8Columns(text);
  return columns >= width ? text + " " : text + std::string(width - columns, ' ');
}

constexpr option kOptions[] = {
    {"format", required_argument, nullptr, 'f'},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

// The leading line end parts this text from what precedes it in a longer help. runWhoCommand skips
// that first character, so it has to stay.
const char* whoUsageText() {
  return "\n"
         "tallysum who [--format text|csv] lists the open entries now, one line each:\n"
         "the user who owns the entry, the name and use picked at log-on, since when\n"
         "and for how long (H:MM:SS). In a shared suite every member's entry; else the\n"
         "one LOGS.TMP of the suite directory.\n";
}

int runWhoCommand(int argc, char** argv) {
  std::string format = "text";
  // Keeps getopt from printing its own messages; the leading ":" in the option string makes it
  // return ':' for a missing value instead of '?'.
  opterr = 0;
  optind = 1;
  int code;
  while ((code = getopt_long(argc, argv, ":", kOptions, nullptr)) != -1) {
    switch (code) {
      case 'f':
        format = optarg;
        break;
      case 'h':
        std::fputs(whoUsageText() + 1, stdout);
        return kOk;
      case ':':
        return fail(kBadArguments, "who: --format needs text or csv");
      default:
        return fail(kBadArguments, std::string("who: unknown option ") + argv[optind - 1]);
    }
  }
  // getopt_long has moved words that are not options to the end, so any such word is found here
  // wherever it stood.
  if (optind < argc) return fail(kBadArguments, std::string("who: unexpected ") + argv[optind]);
  if (format != "text" && format != "csv")
    return fail(kBadArguments, "who: --format takes text or csv, not '" + format + "'");
  if (const std::string problem = platform::settingsProblem(); !problem.empty())
    return fail(kBadArguments, problem);

  // Read once, so that all entries are measured up to the same moment.
  const platform::Stamp now = platform::readClock();
  std::string out;
  // The header is written even when there is no open entry.
  if (format == "csv") out = "user,name,use,since,elapsed\r\n";
  int result = kOk;
  for (const platform::OpenEntryFile& file : platform::openEntryFiles()) {
    const OpenEntry e = readEntry(file, now);
    if (!e.problem.empty()) {
      std::fprintf(stderr, "tallysum: who: %s %s\n", file.hostPath.c_str(), e.problem.c_str());
      result = kFailed;
      continue;
    }
    if (format == "csv") {
      reports::CsvRow row(out);
      row.field(e.user);
      cp437Field(row, e.record.name);
      cp437Field(row, e.record.use);
      row.figure(e.since).figure(e.elapsed).end();
    } else {
      // The widths include the blank between columns: a name of eight letters in a width of 9
      // leaves one.
      out += padded(e.user, 12) + padded(shown(e.record.name), 9) + padded(shown(e.record.use), 9) +
             e.since + "  " + e.elapsed + "\n";
    }
  }
  // Runs after failed entries too, so the lines that could be made are not lost.
  if (platform::writeStandardOutput(out.data(), out.size()) != 0)
    return fail(kFailed, "who: cannot write to standard output");
  return result;
}

}  // namespace tallysum::batch
