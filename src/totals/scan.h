// The log scan: every record of one or more logs read in large blocks, all
// logged time summed, the records of the date range that the search
// combination selects handed to a sink. No program-wide state: the menus,
// the batch command line, the billing summaries and the benchmark run this
// same code with their own settings, source and sink.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/record_reader.h"
#include "totals/record_view.h"
#include "totals/settings.h"

namespace totals {

// ---- Matching, prepared once per scan.
// Cut before the first blank among the first 8 characters, then upper-cased
// (a-z only): "bob" and "BOB     " give BOB, "MARY ANN" gives MARY.
std::string normaliseSearchWord(std::string_view word);

// A name or use word packed into the bytes of a 64-bit number, tested
// against a whole 8-character field at once.
struct PackedWord {
  uint64_t bits = 0, mask = 0;
  int length = 0;
};

struct SearchWords {
  int option = 0;
  std::vector<std::string> names, uses;  // normalised, cut to 8, each once
  std::string comment;                   // upper-cased, end blanks gone, cut to 40
  bool firstNameIsNone = false;          // option 1 then selects every record
  std::array<PackedWord, kSearchSlots> packedNames{}, packedUses{};
  int packedNameCount = 0, packedUseCount = 0;
};
SearchWords prepareSearch(const TotalsSettings& settings);
// The option table: whether a record satisfies the search combination
// (the date range is tested apart).
bool selects(const SearchWords& search, RecordView record);

// ---- Time and dates of a record.
// No time: a stamp that is no real date and time.
inline constexpr int64_t kNoTime = -1;
// True seconds from the log-on to the log-off stamp, across days, months
// and years; zero or negative when the clock went back; kNoTime when a
// stamp is no real date or time.
int64_t elapsedSeconds(RecordView record);
bool realStamp(const Stamp& stamp);
struct RecordDates {
  int64_t on = 0, off = 0;  // YYYYMMDD
};
RecordDates recordDates(RecordView record);

// ---- The scan.
// The logs of one scan, read one after the other as one log (an office's
// machines). Every one is opened before the scan starts.
struct RecordSource {
  std::vector<platform::RecordReader> logs;
};

// Which stamps must lie in the date range: both (the reports) or the
// log-on stamp alone (billing by the day an entry began).
enum class DateRule { bothStamps, logOnStamp };

// Whether a record lies in the settings' date range by the rule: the test
// of the scan, for a program that walks a log entry by entry.
bool inDateRange(const TotalsSettings& settings, RecordView record, DateRule rule);

// Where the selected records go. entry is called for each selected record
// with its time (negative: none) and returns a DOS error number, 0 to go
// on; afterInRange, when given, after every record of the date range,
// selected or not (the page pause of a screen report).
struct ScanSink {
  void* context = nullptr;
  int (*entry)(void* context, RecordView record, int64_t seconds) = nullptr;
  int (*afterInRange)(void* context) = nullptr;
  DateRule dateRule = DateRule::bothStamps;
};

struct ScanTotals {
  int64_t allTime = 0;      // every record of the logs, a time of 0 or less as 0
  int64_t matchedTime = 0;  // the selected records
  uint64_t records = 0, selected = 0;
};

// Records per block: processed 25 at a time, the last group of a log
// filled up with the inert filler record.
inline constexpr size_t kRecordsPerGroup = 25;
inline constexpr size_t kGroupsPerBlock = 575;  // a block of about 1 MiB

// 0, or the DOS error of a read (readError is set) or of the sink, which
// ends the scan at once.
[[nodiscard]] int runScan(const TotalsSettings& settings, RecordSource& source, ScanSink& sink,
                          ScanTotals& totals, bool* readError = nullptr);

// The share of all logged time, in per cent; 0 when nothing was logged.
double sharePercent(const ScanTotals& totals);

// The filler record's bytes: name and use one blank, everything else 0.
records::LogRecordBytes makeBlankRecord();

}  // namespace totals
