// The log scan: every record of one or more logs read in large blocks, all
// logged time summed, the records of the date range that the search
// combination selects handed to a sink. No program-wide state: the menus,
// the batch command line, the billing summaries and the benchmark run this
// same code with their own settings, source and sink.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "logs/record_view.h"
#include "logs/selection.h"
#include "platform/record_reader.h"

namespace logs {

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
  // An empty word is found in every field that is not empty, nowhere in an
  // empty one; it is not among the packed words.
  bool emptyName = false, emptyUse = false;
  std::array<PackedWord, kSearchSlots> packedNames{}, packedUses{};
  int packedNameCount = 0, packedUseCount = 0;
};
SearchWords prepareSearch(const Selection& settings);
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
bool inDateRange(const Selection& settings, RecordView record, DateRule rule);

// Where the selected records go. entry is called for each selected record
// with its time (negative: none) and returns a DOS error number, 0 to go
// on.
struct ScanSink {
  void* context = nullptr;
  int (*entry)(void* context, RecordView record, int64_t seconds) = nullptr;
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
[[nodiscard]] int runScan(const Selection& settings, RecordSource& source, ScanSink& sink,
                          ScanTotals& totals, bool* readError = nullptr);

// ---- The scan on every processor.
// The same selection as runScan, block by block: blocks of whole records
// that never span two logs, each log's size fixed when it was opened (a
// log that grows meanwhile adds nothing), read with pread by a pool of
// workers. Each worker writes the entries of its block into the block's own
// buffer; the calling thread hands the blocks on in the log's order and sums
// the totals, so that the bytes are those of runScan's sink in one thread.

struct Matcher;

// The selection of the records of one block, for one thread at a time (it
// remembers the fields it has seen).
class BlockSelector {
 public:
  BlockSelector(const SearchWords& search, const Selection& settings, DateRule rule);
  BlockSelector(const BlockSelector&) = delete;
  BlockSelector& operator=(const BlockSelector&) = delete;
  ~BlockSelector();

  struct Selected {
    uint32_t slot;    // the record's place in the block
    int64_t seconds;  // its time, negative: none
  };
  // count records at block, which has room for count rounded up to a whole
  // group (the last group is filled up with the filler record); every
  // record's time added to totals, the selected ones to `selected` (room for
  // count) in their order. How many were selected.
  size_t select(uint8_t* block, size_t count, ScanTotals& totals, Selected* selected);

 private:
  std::unique_ptr<Matcher> matcher_;
  bool logOnOnly_ = false;
  int64_t start_ = 0, stop_ = 0;
  records::LogRecordBytes filler_{};
};

// How a scan is shared: `threads` workers (1: the calling thread alone),
// blocks of `blockRecords` (a multiple of kRecordsPerGroup), the entries of
// at most `inFlight` blocks held, at most `ring` blocks scanned and not yet
// handed on.
struct ScanPlan {
  int threads = 1;
  // About 256 KiB: a block and its entries stay in the cache of one core.
  size_t blockRecords = kRecordsPerGroup * 144;
  int inFlight = 1;
  int ring = 1024;  // a block's totals, without its entries, are small
};
inline constexpr int kMostScanThreads = 16;
// As many workers as the processors this process may use, at most
// kMostScanThreads; one for logs of less than about 1 MB.
ScanPlan planScan(const RecordSource& source);

// Room for one entry of a block.
inline constexpr size_t kEntryRoom = 512;

// One block's part of the output, handed on in the log's order.
struct ScanBlock {
  const char* bytes = nullptr;
  size_t size = 0;
  uint64_t entries = 0;            // the entries that wrote bytes
  const uint32_t* ends = nullptr;  // with markEntries: where each of them ends
};

struct BlockSink {
  // In a worker, for each selected record: its entry written at `at`
  // (kEntryRoom bytes of room), the end returned; `at` itself when the
  // record has no entry. shared is only read, by every worker at once.
  char* (*format)(const void* shared, char* at, RecordView record, int64_t seconds) = nullptr;
  const void* shared = nullptr;
  // In a worker, for each selected record: the record taken into that
  // worker's own part, parts[worker] (one for each of the plan's threads),
  // for the caller to join at the end.
  void (*add)(void* part, RecordView record, int64_t seconds) = nullptr;
  void* const* parts = nullptr;
  // On the calling thread, block after block in the log's order: 0 to go
  // on, or a DOS error that ends the scan.
  int (*write)(void* context, const ScanBlock& block) = nullptr;
  void* context = nullptr;
  bool markEntries = false;  // the screen's page pauses fall between entries
  DateRule dateRule = DateRule::bothStamps;
};

// 0, or the DOS error of a read (readError set) or of sink.write. The blocks
// before a failed read are handed on, none after it.
[[nodiscard]] int runBlockScan(const Selection& settings, RecordSource& source,
                               const ScanPlan& plan, BlockSink& sink, ScanTotals& totals,
                               bool* readError = nullptr);

// The share of all logged time, in per cent; 0 when nothing was logged.
double sharePercent(const ScanTotals& totals);

// The filler record's bytes: name and use one blank, everything else 0.
records::LogRecordBytes makeBlankRecord();

}  // namespace logs
