// Summaries for billing: the selected entries grouped by name, use, day,
// month or year of their log-on, with the count, the time and its share of
// all logged time per group. The table grows with the groups, never with the
// log, and most records cost one look-up of their spelling.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "billing/rates.h"
#include "logs/record_view.h"
#include "logs/scan.h"
#include "reports/figures.h"

namespace billing {

enum class SummaryKey : uint8_t { name, use, day, month, year };
struct SummaryKeys {
  SummaryKey list[5] = {};
  int count = 0;
};
// "name,use": the keys in the order given, each at most once.
[[nodiscard]] bool parseSummaryKeys(std::string_view text, SummaryKeys& keys, std::string& error);
const char* summaryKeyName(SummaryKey key);  // "name", "use", ...

// A group's identity: name and use as group names (group_name.h), upper-cased
// in code page 437 without their trailing
// blanks (the bytes in string order, zeros after the kept length), and the
// log-on date as year << 16 | month << 8 | day, cut to the finest date key.
struct GroupKey {
  uint64_t name = 0, use = 0;
  uint32_t date = 0;
  uint8_t nameLength = 0, useLength = 0;
  bool operator==(const GroupKey&) const = default;
};
// A name or use field as a group's key: its first `length` characters (at
// most 8) without trailing blanks, upper-cased, in the bytes of a number;
// kept is the length left. chars8 points at 8 readable bytes.
uint64_t packField(const uint8_t* chars8, size_t length, uint8_t& kept);

struct SummaryGroup {
  GroupKey key;
  int64_t entries = 0;
  int64_t seconds = 0;
  // With rates: the sums of the entries' billed seconds and rounded
  // amounts, and the entries that no rate prices (in no amount).
  int64_t billed = 0, amount = 0, unpriced = 0;
};

class SummaryTable {
 public:
  explicit SummaryTable(const SummaryKeys& keys);
  // Each entry billed and priced by these rates from now on (they must
  // outlive the table).
  void price(const Rates& rates) { rates_ = &rates; }
  // name8 and use8 point at the 8 characters of the record's fields (all 8,
  // whatever the length); seconds of 0 or less count as 0.
  void add(const uint8_t* name8, size_t nameLength, const uint8_t* use8, size_t useLength, int year,
           int month, int day, int64_t seconds);
  // A selected record of the scan, in the group of its log-on date.
  void add(logs::RecordView record, int64_t seconds);
  // The groups in key order: dates in time order, names and uses by their
  // characters.
  std::vector<SummaryGroup> sortedGroups() const;
  // Another table's groups (of the same keys) added to this one's.
  void addGroups(const SummaryTable& other);
  const SummaryKeys& keys() const { return keys_; }
  size_t groupCount() const { return groups_.size(); }
  const Rates* rates() const { return rates_; }
  // An amount passed kMoneyLimit.
  bool overLimit() const { return overLimit_; }
  // The entries logged off before their log-on, named (the first 100).
  const std::vector<std::string>& warnings() const { return warnings_; }
  int64_t warningCount() const { return warningCount_; }

 private:
  // The group of a key, made when it is new; its index.
  uint32_t groupOf(const GroupKey& key);
  void grow();

  // The group of each of a few thousand spellings as the record holds them
  // (bytes past the length too): most records need no upper-casing and no
  // probing.
  struct RawKey {
    uint64_t name = 0, use = 0;
    uint64_t rest = 0;  // date << 16 | name length << 8 | use length
  };
  struct Remembered {
    RawKey raw;
    uint32_t group = 0;  // index + 1 into groups_, 0 none
  };
  SummaryGroup& addRaw(const RawKey& raw, const uint8_t* name8, const uint8_t* use8,
                       int64_t seconds);
  void bill(SummaryGroup& group, logs::RecordView record, int64_t seconds);
  static constexpr int kRememberedBits = 12;

  SummaryKeys keys_;
  bool byName_ = false, byUse_ = false;
  uint64_t nameMask_ = 0, useMask_ = 0, restMask_ = 0;  // the raw bytes the keys use
  uint32_t dateMask_ = 0;                               // the date bits the keys keep
  std::vector<SummaryGroup> groups_;
  std::vector<uint32_t> slots_;  // index + 1 into groups_, 0 free
  std::vector<Remembered> remembered_;
  const Rates* rates_ = nullptr;
  struct PricedPair {
    FieldKey use, name;
    int64_t perHour = 0;  // 0: unpriced
  };
  std::vector<PricedPair> priced_;  // the pairs met so far
  bool overLimit_ = false;
  std::vector<std::string> warnings_;
  int64_t warningCount_ = 0;
};

// The scan's sink for a table: the selected entries of the date range by
// their log-on stamp, each into its group.
logs::ScanSink summarySink(SummaryTable& table);
// The same scan on every processor, into table: each worker fills a table
// of its own, added to table at the end.
[[nodiscard]] int runSummaryScan(const logs::Selection& settings, logs::RecordSource& source,
                                 const logs::ScanPlan& plan, SummaryTable& table,
                                 logs::ScanTotals& totals, bool* readError = nullptr);

// A key's text: a name or use in code page 437, a date as 2026-12-20,
// 2026-12 or 2026.
std::string groupKeyText(const GroupKey& key, SummaryKey which);

// What a summary shows: the sorted groups, the totals of the selection and
// the time of every record of the logs.
struct SummaryResult {
  SummaryKeys keys;
  std::vector<SummaryGroup> groups;
  int64_t entries = 0, seconds = 0;
  int64_t allTime = 0;
  // With rates: billed time, amount and unpriced entries of all groups.
  bool priced = false;
  int decimals = 2;
  std::string currency;
  int64_t billed = 0, amount = 0, unpriced = 0;
  bool overLimit = false;
  std::vector<std::string> seals;  // --seal: COUNT:HASH32 of each log read
};
SummaryResult finishSummary(const SummaryTable& table, int64_t allTime);

// Aligned text columns for a terminal (line feed line ends), text in UTF-8
// or, without it, the nearest ASCII.
void writeSummaryText(std::string& out, const SummaryResult& result, bool utf8);
// With rates, both add the billed time and the amount (and the unpriced
// entries, in text when there are any) to each row.
// The same table as CSV: a header row and the groups' rows, no totals row.
void writeSummaryCsv(std::string& out, const SummaryResult& result);

}  // namespace billing
