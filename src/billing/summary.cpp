/*
 * Adds up log entries in groups by name, use and date, bills them when rates are set, and writes
 * the result as a text table or as CSV. parseSummaryKeys gives the keys a SummaryTable is made
 * with; a scan then calls add for each entry, in one table through summarySink or in one table per
 * worker through runSummaryScan, which joins them at the end. Each entry's raw bytes lead by a
 * small memory of recent keys, or else by a hash table, to its group. finishSummary sorts the
 * groups and sums them into the SummaryResult that both writers print. Rates must be set before
 * the first entry is added.
 */
#include "billing/summary.h"

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>

#include "logs/group_name.h"
#include "platform/cp437.h"
#include "platform/text_parts.h"
#include "reports/csv.h"
#include "reports/report.h"

namespace billing {

namespace {

struct KeyName {
  const char* name;
  SummaryKey key;
};
constexpr KeyName kKeyNames[] = {
    {"name", SummaryKey::name},   {"use", SummaryKey::use},   {"day", SummaryKey::day},
    {"month", SummaryKey::month}, {"year", SummaryKey::year},
};

// The first n bytes of a word in memory order.
uint64_t firstBytesMask(size_t n) {
  // The whole word is a case of its own because shifting 64 bits by 64 is undefined. For n = 3 the
  // little-endian branch gives 0xFFFFFF.
  if (n >= 8) return ~uint64_t{0};
  // Needed for the big-endian branch, which would shift by 64 here.
  if (n == 0) return 0;
  if constexpr (std::endian::native == std::endian::little)
    return (uint64_t{1} << (8 * n)) - 1;
  else
    return ~uint64_t{0} << (8 * (8 - n));
}

// A group's upper-casing (group_name.h) of the bytes of a word: eight ASCII
// characters at once, byte by byte only when a word holds a letter beyond.
uint64_t upperGroupWord(uint64_t x) {
  constexpr uint64_t kHigh = 0x8080808080808080;
  if ((x & kHigh) != 0) {
    uint8_t bytes[8];
    std::memcpy(bytes, &x, 8);
    for (uint8_t& b : bytes) b = logs::upperCp437(b);
    std::memcpy(&x, bytes, 8);
    return x;
  }
  // All bytes are below 0x80 at this point, so neither sum carries into the next byte. The top bit
  // of a byte then says whether it is at least 'a', and in the next line whether it is beyond 'z'.
  const uint64_t atLeastA = x + 0x1f1f1f1f1f1f1f1f;  // 'a' + 0x1f = 0x80
  const uint64_t aboveZ = x + 0x0505050505050505;    // 'z' + 1 + 5 = 0x80
  // Leaves 0x80 in each byte that holds a small letter. Shifted right by 2 that is 0x20, the
  // distance to the capital: 'c', 0x63, becomes 0x43, while '{', 0x7B, is beyond 'z' and stays.
  const uint64_t lower = atLeastA & ~aboveZ & kHigh;
  return x - (lower >> 2);
}

}  // namespace

// Brings a field to the form in which equal texts are equal words: cut to its length, without
// trailing blanks, upper-cased, and zero after the kept bytes. "Ann  " of length 5 gives ANN with
// kept 3. It reads 8 bytes whatever the length, so chars8 must have that many. The kept length
// belongs to the key, as a NUL within the length counts as a character and the word alone does not
// show it.
uint64_t packField(const uint8_t* chars8, size_t length, uint8_t& kept) {
  const size_t n = std::min<size_t>(length, 8);
  uint64_t word;
  std::memcpy(&word, chars8, 8);
  word &= firstBytesMask(n);
  if constexpr (std::endian::native == std::endian::little) {
    // Without a branch per character: the last byte within the length that
    // is no blank ends the kept text.
    constexpr uint64_t kLow7 = 0x7f7f7f7f7f7f7f7f;
    // A byte of other is 0 where the character is a blank or lies past the length.
    const uint64_t other = (word ^ 0x2020202020202020) & firstBytesMask(n);
    // Sets the top bit of each byte of other that is not 0: adding 0x7F carries into it from any
    // lower bit, and the OR covers a byte that has only the top bit.
    const uint64_t nonZero = (((other & kLow7) + kLow7) | other) & ~kLow7;
    // For "AB  " the highest bit set is bit 15, with 48 zeros above it, and (64 - 48) / 8 is 2.
    kept = nonZero == 0 ? 0 : static_cast<uint8_t>((64 - std::countl_zero(nonZero)) / 8);
  } else {
    size_t k = n;
    while (k > 0 && chars8[k - 1] == ' ') --k;
    kept = static_cast<uint8_t>(k);
  }
  return upperGroupWord(word & firstBytesMask(kept));
}

namespace {

// Takes in all five parts of the key, the lengths too. The last shifts bring the upper bits down,
// since groupOf uses only the low bits of the result.
uint64_t hashKey(const GroupKey& k) {
  uint64_t h = k.name * 0x9E3779B97F4A7C15 ^ k.use * 0xC2B2AE3D27D4EB4F;
  h ^= (uint64_t{k.date} << 16 | uint64_t{k.nameLength} << 8 | k.useLength) * 0x165667B19E3779F9;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9;
  return h ^ (h >> 32);
}

// The words hold their characters in memory order, so memcmp compares them from the first
// character on, as unsigned bytes. When one text begins the other, the shorter comes first: ANN
// before ANNA.
int compareField(uint64_t a, uint8_t aLength, uint64_t b, uint8_t bLength) {
  const int c = std::memcmp(&a, &b, std::min(aLength, bLength));
  if (c != 0) return c;
  return int{aLength} - int{bLength};
}

// A date is the year from bit 16, the month from bit 8 and the day below: 20 December 2026 is
// 0x07EA0C14, and its month 0x07EA0C00. The key day keeps the whole date, so the 20th of two
// months makes two groups. Name and use need no date and give 0.
uint32_t dateMaskOf(SummaryKey key) {
  switch (key) {
    case SummaryKey::day:
      return 0xFFFFFFFF;
    case SummaryKey::month:
      return 0xFFFFFF00;
    case SummaryKey::year:
      return 0xFFFF0000;
    default:
      return 0;
  }
}

std::string fieldText(uint64_t word, uint8_t length) {
  char bytes[8];
  std::memcpy(bytes, &word, 8);
  return std::string(bytes, length);
}

}  // namespace

// Reads "use,name" word by word; the order given is the order of sorting and of the columns. On
// failure keys may already hold the words before the bad one. After success there is at least one
// key and, since none may come twice, at most five.
bool parseSummaryKeys(std::string_view text, SummaryKeys& keys, std::string& error) {
  keys = SummaryKeys{};
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string_view word = text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    const KeyName* found = nullptr;
    for (const KeyName& k : kKeyNames)
      if (word == k.name) found = &k;
    // An empty text, or the empty word after a last comma, is no key's name either and ends here.
    if (found == nullptr) {
      error = "unknown summary key '" + std::string(word) + "' (name, use, day, month or year)";
      return false;
    }
    for (int i = 0; i < keys.count; ++i)
      if (keys.list[i] == found->key) {
        error = "summary key '" + std::string(word) + "' given twice";
        return false;
      }
    keys.list[keys.count++] = found->key;
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

const char* summaryKeyName(SummaryKey key) {
  for (const KeyName& k : kKeyNames)
    if (k.key == key) return k.name;
  return "";
}

// The 64 slots are a power of two, which groupOf and grow rely on to turn a hash into a slot with
// a mask.
SummaryTable::SummaryTable(const SummaryKeys& keys)
    : keys_(keys), slots_(64, 0), remembered_(size_t{1} << kRememberedBits) {
  for (int i = 0; i < keys.count; ++i) {
    const SummaryKey k = keys.list[i];
    if (k == SummaryKey::name) byName_ = true;
    if (k == SummaryKey::use) byUse_ = true;
    // Joined with OR, so the finest date key decides how entries are grouped: month and day
    // together group by day.
    dateMask_ |= dateMaskOf(k);
  }
  // The masks clear the fields that are no key, so that entries that differ only in those have the
  // same raw key.
  nameMask_ = byName_ ? ~uint64_t{0} : 0;
  useMask_ = byUse_ ? ~uint64_t{0} : 0;
  restMask_ = uint64_t{dateMask_} << 16 | (byName_ ? 0xFF00 : 0) | (byUse_ ? 0xFF : 0);
}

// Finds the entry's group by its raw bytes, without packing the fields when the same bytes were
// seen lately. "ann" and "ANN" are remembered apart, but packField leads both to one group. The
// reference returned holds until the next new group, which may move groups_.
inline SummaryGroup& SummaryTable::addRaw(const RawKey& raw, const uint8_t* name8,
                                          const uint8_t* use8, int64_t seconds) {
  // One multiplication: a clash only costs a look-up in the table.
  const uint64_t h = (raw.name ^ std::rotl(raw.use, 29) ^ raw.rest) * 0x9E3779B97F4A7C15;
  Remembered& r = remembered_[h >> (64 - kRememberedBits)];
  // A remembered group is its index plus 1, so 0 marks an unused place. The index stays right when
  // the hash table grows, because groups_ is only added to.
  if (r.group == 0 ||
      ((r.raw.name ^ raw.name) | (r.raw.use ^ raw.use) | (r.raw.rest ^ raw.rest)) != 0) {
    GroupKey key;
    if (byName_) key.name = packField(name8, raw.rest >> 8 & 0xFF, key.nameLength);
    if (byUse_) key.use = packField(use8, raw.rest & 0xFF, key.useLength);
    key.date = static_cast<uint32_t>(raw.rest >> 16);
    r.raw = raw;
    r.group = groupOf(key) + 1;
  }
  SummaryGroup& group = groups_[r.group - 1];
  group.entries += 1;
  // An entry with a time below 0 still counts as an entry but takes nothing from the group's time.
  group.seconds += seconds > 0 ? seconds : 0;
  return group;
}

// Adds the entry's billed time and amount to its group, or counts it as unpriced. Needs rates_ to
// be set; add checks that before the call.
void SummaryTable::bill(SummaryGroup& group, logs::RecordView record, int64_t seconds) {
  const int64_t billed = billedSeconds(seconds, rates_->rules);
  if (seconds < 0)
    if (std::string w = backwardsEntryWarning(record, seconds); !w.empty()) {
      // All warnings are counted, but only the first 100 are kept, so a log full of such entries
      // does not fill the memory.
      if (warningCount_++ < 100) warnings_.push_back(std::move(w));
    }
  const FieldKey use = useKeyOf(record), name = nameKeyOf(record);
  // Each pair of use and name asks findRate once and is then found in priced_, pairs without a
  // rate included.
  const PricedPair* pair = nullptr;
  for (const PricedPair& p : priced_)
    if (p.use == use && p.name == name) pair = &p;
  if (pair == nullptr) {
    const RateLine* rate = findRate(*rates_, use, name);
    // 0 stands for no rate. It cannot be mistaken for a price, because the rates file takes only
    // rates above 0.
    pair = &priced_.emplace_back(PricedPair{use, name, rate != nullptr ? rate->perHour : 0});
  }
  // The billed time beside the amount is that of the priced entries alone;
  // an unpriced one is counted apart.
  if (pair->perHour == 0) {
    group.unpriced += 1;
    return;
  }
  group.billed += billed;
  int64_t amount = 0;
  // Either step may fail, and the amount is added only if it could be worked out. The flag stays
  // set and reaches the result through finishSummary.
  if (!entryAmount(billed, pair->perHour, amount) || !addMoney(group.amount, amount))
    overLimit_ = true;
}

// The form for an entry given by its fields. It counts entries and time and does not bill. Both
// fields are read as 8 bytes whatever their lengths, and the raw key is laid out as in the form
// below, so both can fill one table.
void SummaryTable::add(const uint8_t* name8, size_t nameLength, const uint8_t* use8,
                       size_t useLength, int year, int month, int day, int64_t seconds) {
  RawKey raw;
  uint64_t name, use;
  std::memcpy(&name, name8, 8);
  std::memcpy(&use, use8, 8);
  raw.name = name & nameMask_;
  raw.use = use & useMask_;
  const uint64_t date = static_cast<uint64_t>(year & 0xFFFF) << 16 |
                        static_cast<uint64_t>(month & 0xFF) << 8 |
                        static_cast<uint64_t>(day & 0xFF);
  raw.rest =
      (date << 16 | std::min<uint64_t>(nameLength, 8) << 8 | std::min<uint64_t>(useLength, 8)) &
      restMask_;
  addRaw(raw, name8, use8, seconds);
}

void SummaryTable::add(logs::RecordView record, int64_t seconds) {
  // The record's bytes as they lie: a length byte before each field, the
  // log-on day, month and year one after the other.
  const uint8_t* b = record.bytes;
  const uint8_t* name8 = b + logs::RecordView::kName + 1;
  const uint8_t* use8 = b + logs::RecordView::kUse + 1;
  const uint8_t* on = b + logs::RecordView::kLogOn;
  RawKey raw;
  uint64_t name, use;
  std::memcpy(&name, name8, 8);
  std::memcpy(&use, use8, 8);
  raw.name = name & nameMask_;
  raw.use = use & useMask_;
  // The year lies low byte first after the day and the month: 14 0C EA 07 in the record becomes
  // 0x07EA0C14.
  const uint64_t date =
      uint64_t{on[3]} << 24 | uint64_t{on[2]} << 16 | uint64_t{on[1]} << 8 | on[0];
  // A damaged length byte may be above the capacity; cut to it, it also fits the 8 bits it has in
  // rest.
  const uint64_t nameLength =
      std::min<uint64_t>(b[logs::RecordView::kName], logs::RecordView::kNameCapacity);
  const uint64_t useLength =
      std::min<uint64_t>(b[logs::RecordView::kUse], logs::RecordView::kUseCapacity);
  raw.rest = (date << 16 | nameLength << 8 | useLength) & restMask_;
  SummaryGroup& group = addRaw(raw, name8, use8, seconds);
  if (rates_ != nullptr) bill(group, record, seconds);
}

// Gives the index of the key's group and makes the group if it is new. A slot holds the index plus
// 1, with 0 for a free one, and a taken slot sends the search to the next. The search ends because
// at least half of the slots are free.
uint32_t SummaryTable::groupOf(const GroupKey& key) {
  const size_t mask = slots_.size() - 1;
  size_t slot = hashKey(key) & mask;
  while (slots_[slot] != 0) {
    if (groups_[slots_[slot] - 1].key == key) return slots_[slot] - 1;
    slot = (slot + 1) & mask;
  }
  groups_.push_back(SummaryGroup{key, 0, 0, 0, 0, 0});
  const auto index = static_cast<uint32_t>(groups_.size() - 1);
  slots_[slot] = index + 1;
  // With 64 slots the 33rd group is the first to make the table grow. The index stays valid, as
  // grow moves slots and not groups.
  if (groups_.size() * 2 > slots_.size()) grow();
  return index;
}

logs::ScanSink summarySink(SummaryTable& table) {
  logs::ScanSink sink;
  sink.context = &table;
  sink.entry = [](void* context, logs::RecordView record, int64_t seconds) {
    static_cast<SummaryTable*>(context)->add(record, seconds);
    return 0;
  };
  // The same rule as in runSummaryScan; if the two differed, the scans could select different
  // entries.
  sink.dateRule = logs::DateRule::logOnStamp;
  return sink;
}

// Adds another table's sums to this one. Both must have been made with the same keys, or the group
// keys would not mean the same.
void SummaryTable::addGroups(const SummaryTable& other) {
  for (const SummaryGroup& g : other.groups_) {
    // groupOf may add a group and move groups_, so the reference is taken anew for each.
    SummaryGroup& mine = groups_[groupOf(g.key)];
    mine.entries += g.entries;
    mine.seconds += g.seconds;
    mine.billed += g.billed;
    mine.unpriced += g.unpriced;
    if (!addMoney(mine.amount, g.amount)) overLimit_ = true;
  }
  if (other.overLimit_) overLimit_ = true;
  // Keeps at most 100 warnings in all, while the count below takes in those that were dropped.
  for (const std::string& w : other.warnings_)
    if (warnings_.size() < 100) warnings_.push_back(w);
  warningCount_ += other.warningCount_;
}

// Gives each worker a table of its own, so that adding needs no lock. The caller's table is the
// first part and the others are added to it after the scan. If the scan fails, its error is
// returned before that, and the caller's table holds only its own part.
int runSummaryScan(const logs::Selection& settings, logs::RecordSource& source,
                   const logs::ScanPlan& plan, SummaryTable& table, logs::ScanTotals& totals,
                   bool* readError) {
  std::vector<std::unique_ptr<SummaryTable>> others;
  std::vector<void*> parts{&table};
  for (int i = 1; i < plan.threads; ++i) {
    others.push_back(std::make_unique<SummaryTable>(table.keys()));
    // Without the rates, the entries of these workers would be counted but not billed.
    if (table.rates() != nullptr) others.back()->price(*table.rates());
    parts.push_back(others.back().get());
  }
  logs::BlockSink sink;
  sink.add = [](void* part, logs::RecordView record, int64_t seconds) {
    static_cast<SummaryTable*>(part)->add(record, seconds);
  };
  sink.parts = parts.data();
  sink.dateRule = logs::DateRule::logOnStamp;
  if (const int error = logs::runBlockScan(settings, source, plan, sink, totals, readError))
    return error;
  for (const std::unique_ptr<SummaryTable>& other : others) table.addGroups(*other);
  return 0;
}

// Doubles the slots and enters all groups again, as a slot depends on the size. The groups are
// known to differ, so the first free slot is taken without comparing keys.
void SummaryTable::grow() {
  std::vector<uint32_t> bigger(slots_.size() * 2, 0);
  const size_t mask = bigger.size() - 1;
  for (size_t i = 0; i < groups_.size(); ++i) {
    size_t slot = hashKey(groups_[i].key) & mask;
    while (bigger[slot] != 0) slot = (slot + 1) & mask;
    bigger[slot] = static_cast<uint32_t>(i + 1);
  }
  slots_.swap(bigger);
}

std::vector<SummaryGroup> SummaryTable::sortedGroups() const {
  std::vector<SummaryGroup> sorted = groups_;
  // Compares key by key in the order given. Two groups differ in at least one key, so the order is
  // complete and does not depend on the order in which the workers met them.
  std::sort(sorted.begin(), sorted.end(), [this](const SummaryGroup& a, const SummaryGroup& b) {
    for (int i = 0; i < keys_.count; ++i) {
      const SummaryKey k = keys_.list[i];
      int c = 0;
      if (k == SummaryKey::name)
        c = compareField(a.key.name, a.key.nameLength, b.key.name, b.key.nameLength);
      else if (k == SummaryKey::use)
        c = compareField(a.key.use, a.key.useLength, b.key.use, b.key.useLength);
      else {
        const uint32_t m = dateMaskOf(k), x = a.key.date & m, y = b.key.date & m;
        c = x < y ? -1 : x > y ? 1 : 0;
      }
      if (c != 0) return c < 0;
    }
    return false;
  });
  return sorted;
}

std::string groupKeyText(const GroupKey& key, SummaryKey which) {
  // Room for the widest values the bits can hold, 65535-255-255; a date that does not exist is
  // printed as it stands.
  char text[24];
  const unsigned year = key.date >> 16, month = key.date >> 8 & 0xFF, day = key.date & 0xFF;
  switch (which) {
    case SummaryKey::name:
      return fieldText(key.name, key.nameLength);
    case SummaryKey::use:
      return fieldText(key.use, key.useLength);
    case SummaryKey::day:
      std::snprintf(text, sizeof text, "%04u-%02u-%02u", year, month, day);
      break;
    case SummaryKey::month:
      std::snprintf(text, sizeof text, "%04u-%02u", year, month);
      break;
    case SummaryKey::year:
      std::snprintf(text, sizeof text, "%04u", year);
      break;
  }
  return text;
}

// The totals are summed from the groups, so they agree with the rows. The sum may pass the limit
// though no group does, which is why overLimit is set here as well as taken from the table.
SummaryResult finishSummary(const SummaryTable& table, int64_t allTime) {
  SummaryResult result;
  result.keys = table.keys();
  result.groups = table.sortedGroups();
  for (const SummaryGroup& g : result.groups) {
    result.entries += g.entries;
    result.seconds += g.seconds;
    result.billed += g.billed;
    result.unpriced += g.unpriced;
    if (!addMoney(result.amount, g.amount)) result.overLimit = true;
  }
  result.allTime = allTime;
  if (const Rates* rates = table.rates()) {
    result.priced = true;
    result.decimals = rates->decimals;
    result.currency = rates->currency;
    result.overLimit = result.overLimit || table.overLimit();
  }
  return result;
}

namespace {

// One printed row of the table: the key texts (code page 437) and the figures.
struct TextRow {
  // Five keys at most and seven figures.
  std::string cells[12];
};
constexpr const char* kFigureHeads[] = {"ENTRIES", "TIME", "HOURS", "% OF ALL"};

// The figure columns of a table: 4, and with rates 2 or 3 more.
int figureCount(const SummaryResult& result) {
  return 4 + (result.priced ? (result.unpriced > 0 ? 3 : 2) : 0);
}

// Fills the figures from column at on, for groups and for the total alike, so the two cannot
// differ in form. The columns must agree with figureCount and with the heads.
void figuresOf(TextRow& row, int at, const SummaryResult& result, int64_t entries, int64_t seconds,
               int64_t billed, int64_t amount, int64_t unpriced) {
  row.cells[at] = std::to_string(entries);
  row.cells[at + 1] = reports::formatHms(seconds);
  row.cells[at + 2] = reports::formatHours(seconds, 2);
  row.cells[at + 3] = reports::formatShare(seconds, result.allTime);
  if (!result.priced) return;
  row.cells[at + 4] = reports::formatHms(billed);
  row.cells[at + 5] = formatMoney(amount, result.decimals);
  if (result.unpriced > 0) row.cells[at + 6] = std::to_string(unpriced);
}

}  // namespace

void writeSummaryText(std::string& out, const SummaryResult& result, bool utf8) {
  const int keyCount = result.keys.count;
  const int columns = keyCount + figureCount(result);
  std::vector<TextRow> rows;
  TextRow head;
  for (int i = 0; i < keyCount; ++i) {
    std::string name = summaryKeyName(result.keys.list[i]);
    // Works because the key names are made of small ASCII letters only.
    for (char& c : name) c = static_cast<char>(c - 'a' + 'A');
    head.cells[i] = name;
  }
  for (int i = 0; i < 4; ++i) head.cells[keyCount + i] = kFigureHeads[i];
  if (result.priced) {
    head.cells[keyCount + 4] = "BILLED";
    head.cells[keyCount + 5] =
        result.currency.empty() ? std::string("AMOUNT") : "AMOUNT " + result.currency;
    head.cells[keyCount + 6] = result.unpriced > 0 ? "UNPRICED" : "";
  }
  rows.push_back(head);
  for (const SummaryGroup& g : result.groups) {
    TextRow row;
    for (int i = 0; i < keyCount; ++i) row.cells[i] = groupKeyText(g.key, result.keys.list[i]);
    figuresOf(row, keyCount, result, g.entries, g.seconds, g.billed, g.amount, g.unpriced);
    rows.push_back(row);
  }
  TextRow total;
  // Needs at least one key; with none, the first figure would overwrite the word.
  total.cells[0] = "TOTAL";
  figuresOf(total, keyCount, result, result.entries, result.seconds, result.billed, result.amount,
            result.unpriced);
  rows.push_back(total);

  // Every key character is one column on the terminal, whatever its
  // encoding; the currency's are UTF-8.
  const auto width = [](const std::string& text) { return platform::utf8Columns(text); };
  size_t widths[12] = {};
  for (const TextRow& row : rows)
    for (int c = 0; c < columns; ++c)
      widths[c] = std::max(widths[c], c < keyCount ? row.cells[c].size() : width(row.cells[c]));
  for (const TextRow& row : rows) {
    std::string line;
    for (int c = 0; c < columns; ++c) {
      if (c > 0) line += "  ";
      const std::string& cell = row.cells[c];
      // Measured in the same way as widths, so the difference is never below 0.
      const std::string pad(widths[c] - (c < keyCount ? cell.size() : width(cell)), ' ');
      // Keys stand at the left of their column and figures at the right, so that their digits line
      // up. The padding is counted from the text before it is converted for the terminal.
      if (c < keyCount) {
        reports::appendCp437ForTerminal(line, cell, utf8);
        line += pad;
      } else {
        line += pad;
        line += cell;
      }
    }
    line.resize(platform::withoutTrailingBlanks(line).size());
    out += line;
    out += '\n';
  }
}

void writeSummaryCsv(std::string& out, const SummaryResult& result) {
  const int keyCount = result.keys.count;
  reports::CsvRow head(out);
  for (int i = 0; i < keyCount; ++i) head.field(summaryKeyName(result.keys.list[i]));
  head.field("entries").field("time").field("hours").field("share_percent");
  // Here unpriced is a column whenever there are rates, even if all its values are 0, unlike in
  // the text table.
  if (result.priced) head.field("billed_time").field("amount").field("unpriced");
  head.end();
  // The data rows only: a totals row among them would be counted again by
  // a sum over a column.
  for (const SummaryGroup& g : result.groups) {
    reports::CsvRow row(out);
    for (int i = 0; i < keyCount; ++i) {
      const std::string text = groupKeyText(g.key, result.keys.list[i]);
      row.cp437Field(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    row.number(g.entries)
        .figure(reports::formatHms(g.seconds))
        .figure(reports::formatHours(g.seconds, 2));
    row.figure(reports::formatShare(g.seconds, result.allTime));
    if (result.priced)
      row.figure(reports::formatHms(g.billed))
          .figure(formatMoney(g.amount, result.decimals))
          .number(g.unpriced);
    row.end();
  }
}

}  // namespace billing
