/*
 * Totals the selected log entries per group and writes them as a text table, a bar chart or CSV.
 * runSummaryCommand checks the arguments and loads the rates, then passes the request and the
 * table of writers to batch::runFormat. A writer first has summarise scan the logs and fill a
 * SummaryResult, and only then appends its text to run.out, so a failed scan adds nothing to the
 * output. Errors travel back as nonzero numbers: a DOS error, or kFormatFailure with the message
 * in run.failure.
 */
#include "tallysum/summary_command.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "billing/chart.h"
#include "billing/summary.h"
#include "digest/sha256.h"
#include "platform/output_terminal.h"

namespace tallysum {

namespace {

using batch::extraValue;

// The flag tells whether an option takes a value. extraValue finds an option by the same name, and
// for one without a value a result other than null means just that it was given.
constexpr batch::ExtraOption kSummaryOptions[] = {
    {"by", true}, {"chart", false}, {"rates", false}, {"rates-file", true}, {"seal", false},
};

// The seal of each log's whole records, hashed as the scan reads them.
struct LogSeal {
  digest::Sha256Stream hash;
  long long records = 0;
};
// Called back by a watched reader, with the LogSeal given to watch() as context. count should
// cover whole records, since the division drops a remainder from the number although the hash
// takes in every byte.
void sealSeen(void* context, const void* bytes, size_t count) {
  auto* seal = static_cast<LogSeal*>(context);
  seal->hash.add(bytes, count);
  seal->records += static_cast<long long>(count / records::kLogRecordSize);
}

// The scan by the log-on date into the groups of --by (checked before);
// 0, or the DOS error of a read.
int summarise(batch::FormatRun& run, billing::SummaryResult& result) {
  billing::SummaryKeys keys;
  std::string unused;
  const std::string* by = extraValue(run.request, "by");
  // runSummaryCommand has parsed the same text and turned down a bad one, so neither the result
  // nor the message is looked at here.
  if (by != nullptr) (void)billing::parseSummaryKeys(*by, keys, unused);
  billing::SummaryTable table(keys);
  // prepared carries no type of its own: the cast holds because runSummaryCommand stores nothing
  // but a billing::Rates there. Null means that no rates were asked for, and the table stays
  // without prices.
  if (run.request.prepared != nullptr)
    table.price(*static_cast<const billing::Rates*>(run.request.prepared));
  logs::ScanTotals totals;
  std::vector<std::unique_ptr<LogSeal>> seals;
  if (extraValue(run.request, "seal") != nullptr)
    for (platform::RecordReader& log : run.source.logs) {
      // Each seal is allocated on its own because the reader keeps its address: the vector may
      // move its pointers as it grows, but the seals stay where they are. They are added in the
      // order of the logs, which is also the order of the lines printed.
      seals.push_back(std::make_unique<LogSeal>());
      log.watch(sealSeen, seals.back().get());
    }
  // A seal hashes each log's records in the file's order, as the scan in
  // one thread reads them; without one, every processor scans.
  logs::ScanSink sink = billing::summarySink(table);
  // Either scan fills both table and totals. On an error the function returns before result is
  // set.
  if (const int error =
          seals.empty()
              ? billing::runSummaryScan(run.request.settings, run.source,
                                        logs::planScan(run.source), table, totals, &run.readError)
              : logs::runScan(run.request.settings, run.source, sink, totals, &run.readError))
    return error;
  // Shares are taken of all logged time, not of the selection, so the scan's allTime is needed
  // beside the groups.
  result = billing::finishSummary(table, totals.allTime);
  for (const std::string& w : table.warnings())
    std::fprintf(stderr, "tallysum: summary: warning: %s\n", w.c_str());
  // The table counts every warning but may keep the text of only some. With 25 counted and 20
  // kept, the line says "and 5 more".
  if (table.warningCount() > int64_t(table.warnings().size()))
    std::fprintf(stderr, "tallysum: summary: warning: and %lld more logged off before logging on\n",
                 static_cast<long long>(table.warningCount()) -
                     static_cast<long long>(table.warnings().size()));
  // The hashes can be finished only now, when the scan has passed every record through sealSeen.
  for (const std::unique_ptr<LogSeal>& seal : seals)
    result.seals.push_back(digest::sealText(seal->records, seal->hash.finish()));
  // kFormatFailure sends the caller to run.failure for the message, since no DOS error describes
  // this case. It is returned before a writer has appended anything.
  if (result.overLimit) {
    run.failure = "summary: an amount beyond 10^15 minor units of the currency";
    return batch::kFormatFailure;
  }
  return 0;
}

int writeText(batch::FormatRun& run) {
  billing::SummaryResult result;
  if (const int error = summarise(run, result)) return error;
  const platform::OutputTerminal terminal = platform::standardOutputTerminal();
  // A file named by -o is no terminal, whatever standard output is.
  const int columns = run.request.output.empty() ? terminal.columns : 80;
  std::string text;
  // Table and chart share the seal lines that follow, so --seal works with --chart too.
  if (extraValue(run.request, "chart") != nullptr)
    billing::writeSummaryChart(text, result, columns, terminal.utf8);
  else
    billing::writeSummaryText(text, result, terminal.utf8);
  // The seal of what was totalled, as tallylog seal prints it.
  for (const std::string& seal : result.seals) text += "ledger " + seal + "\n";
  if (const int error = run.out.append(text)) return error;
  // The flush decides the result: an error that shows only when the text is really written still
  // reaches the caller.
  return run.out.flush();
}

// Leaves result.seals unused, as runSummaryCommand has refused --seal and --chart together with
// csv.
int writeCsv(batch::FormatRun& run) {
  billing::SummaryResult result;
  if (const int error = summarise(run, result)) return error;
  std::string text;
  billing::writeSummaryCsv(text, result);
  if (const int error = run.out.append(text)) return error;
  return run.out.flush();
}

// The checks of --seal and --chart in runSummaryCommand let through only "text" or no format, so a
// format added here is refused for both until they are changed.
constexpr batch::Format kSummaryFormats[] = {
    {"text", writeText},
    {"csv", writeCsv},
};

}  // namespace

// Bad arguments are reported before the rates file is read, and a rates file that fails to load
// ends the command before runFormat starts.
int runSummaryCommand(int argc, char** argv) {
  batch::Request request;
  std::string error;
  if (!batch::parseRequest(argc, argv, kSummaryOptions, request, error))
    return batch::fail(batch::kBadArguments, "summary: " + error);
  // Comes before the check of --by, so that --help works alone.
  if (request.help) {
    std::fputs(batch::usageText(), stdout);
    return batch::kOk;
  }
  const std::string* by = extraValue(request, "by");
  if (by == nullptr)
    return batch::fail(batch::kBadArguments,
                       "summary: --by KEY[,KEY...] is needed (name, use, day, month, year)");
  billing::SummaryKeys keys;
  // Parsed here just for the error message; summarise parses the text again for its own use.
  if (!billing::parseSummaryKeys(*by, keys, error))
    return batch::fail(batch::kBadArguments, "summary: --by: " + error);
  if (extraValue(request, "seal") != nullptr && !request.format.empty() && request.format != "text")
    return batch::fail(batch::kBadArguments,
                       "summary: --seal goes with the text table, not --format " + request.format);
  if (extraValue(request, "chart") != nullptr && !request.format.empty() &&
      request.format != "text")
    return batch::fail(batch::kBadArguments,
                       "summary: --chart draws text, not --format " + request.format);
  // The rates are read whole before anything is written.
  billing::Rates rates;
  std::string ratesFile;
  if (batch::ratesAsked(request, ratesFile, error)) {
    // ratesAsked returning true says only that rates were asked for; error may be set all the same
    // and has to be looked at before loading.
    if (!error.empty()) return batch::fail(batch::kBadArguments, "summary: " + error);
    if (!billing::loadRates(ratesFile, rates, error)) return batch::fail(batch::kFailed, error);
    if (!ratesFile.empty()) request.alsoRead.push_back(ratesFile);
    // The request holds only a pointer to this local object. That works because runFormat has
    // returned before rates goes out of scope.
    request.prepared = &rates;
  }
  return batch::runFormat(request, kSummaryFormats);
}

// The text repeats the options of kSummaryOptions, the keys of --by and the 80 columns of
// writeText, so a change there has to be made here too.
const char* summaryUsageText() {
  return "\n"
         "tallysum summary totals the selected entries per group: one row per name, use,\n"
         "day, month or year, with the number of entries, the time as H:MM:SS and in\n"
         "hours, and the share of all logged time; in the text a last row totals the\n"
         "selection (the CSV holds the groups' rows only, for a sum over a column).\n"
         "\n"
         "  --by KEY[,KEY...]        group by name, use, day, month and/or year, sorted\n"
         "                           in the order given (--by use,name: per use, then\n"
         "                           per person)\n"
         "  --format text|csv        aligned text (default) or CSV for a spreadsheet\n"
         "  --chart                  the hours of each group as a bar as wide as the\n"
         "                           terminal (80 columns when the output is not one)\n"
         "  --rates                  add the billed time and the amount of each group,\n"
         "                           by the suite directory's rates file LOGS.RAT\n"
         "  --rates-file FILE        the same by another rates file\n"
         "  --seal                   a line \"ledger COUNT:HASH\" per log after the table:\n"
         "                           its whole records read and their SHA-256, to hold\n"
         "                           against a seal of tallylog (text only)\n"
         "  and the options of report above.\n"
         "\n"
         "An entry belongs to the day, month and year of its log-on and is in the range\n"
         "when its log-on day is, so each entry is billed in exactly one month. Names\n"
         "and uses are grouped in upper case without their padding (Ann is ANN), the\n"
         "accented letters that have a capital in code page 437 too; the search\n"
         "changes only a to z.\n"
         "\n"
         "tallysum report --format csv writes the entries as CSV (RFC 4180, UTF-8): name,\n"
         "use, log-on, log-off, seconds, hours and comment, with a header and no TOTAL.\n"
         "In every CSV a text that begins with =, +, -, @, a tab or a carriage return is\n"
         "written after an apostrophe ('=1+2), so that a spreadsheet keeps it as text.\n"
         "\n"
         "Example, November's bill per use and per person:\n"
         "  tallysum summary --by use,name --from 2026-11-01 --to 2026-11-30\n";
}

}  // namespace tallysum
