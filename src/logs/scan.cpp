#include "logs/scan.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "logs/elapsed.h"
#include "platform/calendar.h"
#include "platform/dos.h"

namespace logs {

namespace {

constexpr size_t kRecordSize = records::kLogRecordSize;
constexpr size_t kBlockRecords = kRecordsPerGroup * kGroupsPerBlock;

struct UpperTable {
  uint8_t map[256];
  constexpr UpperTable() : map() {
    for (int c = 0; c < 256; ++c) map[c] = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
};
constexpr UpperTable kUpper;

// A word (upper-cased already) occurs in a field, compared upper-cased: an
// empty word at the first position of every field that is not empty,
// nowhere in an empty one. Fields are short (8 or 40), so a plain loop
// beats a library search.
inline bool occurs(std::string_view word, std::string_view field) {
  if (field.empty() || word.size() > field.size()) return false;
  const size_t last = field.size() - word.size();
  for (size_t at = 0; at <= last; ++at) {
    size_t i = 0;
    while (i < word.size() &&
           kUpper.map[static_cast<uint8_t>(field[at + i])] == static_cast<uint8_t>(word[i]))
      ++i;
    if (i == word.size()) return true;
  }
  return false;
}

PackedWord packed(std::string_view word) {
  PackedWord p;
  p.length = static_cast<int>(word.size());
  for (size_t i = 0; i < word.size(); ++i) {
    p.bits |= static_cast<uint64_t>(static_cast<uint8_t>(word[i])) << (8 * i);
    p.mask |= uint64_t{0xFF} << (8 * i);
  }
  return p;
}

// A name or use field of up to 8 characters, upper-cased (a-z only), as
// the bytes of one number, character 1 in the lowest byte. The record
// always holds all 8 character positions.
inline uint64_t upperField(const char* chars, size_t length) {
  constexpr uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
  uint64_t x;
  std::memcpy(&x, chars, 8);
  if (length < 8) x &= (uint64_t{1} << (8 * length)) - 1;
  const uint64_t low7 = x & ~kHigh;
  const uint64_t fromA = (low7 + (0x80 - 'a') * kOnes) & kHigh;
  const uint64_t pastZ = (low7 + (0x80 - 'z' - 1) * kOnes) & kHigh;
  const uint64_t lower = fromA & ~pastZ & ~x;  // and below 128
  return x ^ (lower >> 2);                     // 0x20 off each lower-case letter
}

inline bool anyOccurs(const std::array<PackedWord, kSearchSlots>& words, int count,
                      std::string_view field) {
  if (field.empty()) return false;
  const uint64_t u = upperField(field.data(), field.size());
  const int length = static_cast<int>(field.size());
  for (int w = 0; w < count; ++w) {
    const PackedWord& p = words[static_cast<size_t>(w)];
    for (int at = 0; at + p.length <= length; ++at)
      if (((u >> (8 * at)) & p.mask) == p.bits) return true;
  }
  return false;
}

std::string upperText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(kUpper.map[static_cast<uint8_t>(c)]);
  return out;
}

void addOnce(std::vector<std::string>& words, std::string word) {
  if (std::find(words.begin(), words.end(), word) == words.end()) words.push_back(std::move(word));
}

using platform::realDate;
using platform::realTime;

inline int64_t clockDifference(const uint8_t* on, const uint8_t* off) {
  return (off[0] - on[0]) * 3600 + (off[1] - on[1]) * 60 + (off[2] - on[2]);
}

// A period over days, months or years: the suite's one rule of elapsed
// time, as LOG-OFF uses it.
[[gnu::noinline]] int64_t elapsedAcrossDays(const platform::Stamp& on, const platform::Stamp& off) {
  records::LogRecord r;
  r.logOn = on;
  r.logOff = off;
  return logs::elapsedSecondsAtLogOff(r);
}

[[gnu::always_inline]] inline int64_t elapsedOf(RecordView view) {
  const uint8_t* on = view.bytes + RecordView::kLogOn;
  const uint8_t* off = view.bytes + RecordView::kLogOff;
  // Most entries end on the day they began: the day term of the rule is
  // then 0, and the calendar need not be asked.
  if (std::memcmp(on, off, 4) == 0) {
    // Days 1 to 28 of months 1 to 12 are real in every year: no calendar.
    const bool commonDay = on[0] >= 1 && on[0] <= 28 && on[1] >= 1 && on[1] <= 12;
    if ((!commonDay && !realDate(on[2] | (on[3] << 8), on[1], on[0])) ||
        !realTime(on[4], on[5], on[6]) || !realTime(off[4], off[5], off[6]))
      return kNoTime;
    return clockDifference(on + 4, off + 4);
  }
  const platform::Stamp a = view.logOn(), b = view.logOff();
  if (!platform::realStamp(a) || !platform::realStamp(b)) return kNoTime;
  return elapsedAcrossDays(a, b);
}

// The decimal digits of the year, then month and day each at least two
// wide with a leading 0, read back as one number.
inline int64_t dateNumber(int year, int month, int day) {
  auto scale = [](int v) -> int64_t { return v < 100 ? 100 : 1000; };
  return (static_cast<int64_t>(year) * scale(month) + month) * scale(day) + day;
}

inline int64_t dateAt(const uint8_t* stamp) {
  const int year = stamp[2] | (stamp[3] << 8), month = stamp[1], day = stamp[0];
  if (month < 100 && day < 100) return static_cast<int64_t>(year) * 10000 + month * 100 + day;
  return dateNumber(year, month, day);
}

// Whether a name or use field holds one of the words, remembered by the
// field's bytes: an office's log holds few different names and uses, so
// most records are answered by one look-up.
class FieldMemo {
 public:
  FieldMemo(const std::array<PackedWord, kSearchSlots>& words, int count)
      : words_(words), count_(count) {}
  [[gnu::always_inline]] bool hit(std::string_view field) {
    uint64_t key;
    std::memcpy(&key, field.data(), 8);  // the record holds all 8 positions
    if (field.size() < 8) key &= (uint64_t{1} << (8 * field.size())) - 1;
    // The length in the tag too: "AB" and "AB" with six zero bytes differ.
    const uint32_t tag = static_cast<uint32_t>(field.size()) + 1;
    Entry& e = entries_[((key ^ tag) * 0x9E3779B97F4A7C15) >> 56];
    if (e.key == key && e.tag == tag) return e.hit;
    e = {key, tag, anyOccurs(words_, count_, field)};
    return e.hit;
  }

 private:
  struct Entry {
    uint64_t key = 0;
    uint32_t tag = 0;  // the field's length + 1; 0 while the entry is empty
    bool hit = false;
  };
  const std::array<PackedWord, kSearchSlots>& words_;
  int count_;
  std::array<Entry, 256> entries_{};
};

// The option table as data: for each option, which tests it needs and, by
// the three results (bit 0 name, 1 use, 2 comment), whether it selects.
constexpr uint8_t kName = 1, kUse = 2, kComment = 4;
constexpr uint8_t truthOf(int option) {
  uint8_t truth = 0;
  for (int bits = 0; bits < 8; ++bits) {
    const bool n = bits & kName, u = bits & kUse, c = bits & kComment;
    bool selected = false;
    switch (option) {
      case 0:
        selected = true;
        break;
      case 1:
        selected = n;
        break;
      case 2:
        selected = u;
        break;
      case 3:
        selected = c;
        break;
      case 4:
        selected = n && u;
        break;
      case 5:
        selected = n || u;
        break;
      case 6:
        selected = n && c;
        break;
      case 7:
        selected = n || c;
        break;
      case 8:
        selected = u && c;
        break;
      case 9:
        selected = u || c;
        break;
      case 10:
        selected = n && u && c;
        break;
      case 11:
        selected = (n && u) || c;
        break;
      case 12:
        selected = (n && c) || u;
        break;
      case 13:
        selected = n || u || c;
        break;
      default:
        selected = false;
    }
    if (selected) truth |= static_cast<uint8_t>(1 << bits);
  }
  return truth;
}
constexpr uint8_t kNeeds[kOptionCount] = {0,
                                          kName,
                                          kUse,
                                          kComment,
                                          kName | kUse,
                                          kName | kUse,
                                          kName | kComment,
                                          kName | kComment,
                                          kUse | kComment,
                                          kUse | kComment,
                                          kName | kUse | kComment,
                                          kName | kUse | kComment,
                                          kName | kUse | kComment,
                                          kName | kUse | kComment};

}  // namespace

struct Matcher {
  explicit Matcher(const SearchWords& s)
      : s(s), names(s.packedNames, s.packedNameCount), uses(s.packedUses, s.packedUseCount) {
    const bool valid = s.option >= 0 && s.option < kOptionCount;
    // Option 1 with the first name "None" or empty selects every record.
    const int option = valid && s.option == 1 && s.firstNameIsNone ? 0 : s.option;
    truth = valid ? truthOf(option) : 0;
    needs = valid ? kNeeds[option] : 0;
  }
  const SearchWords& s;
  FieldMemo names, uses;
  uint8_t truth = 0, needs = 0;
};

namespace {

[[gnu::always_inline]] inline bool selectsRecord(Matcher& m, RecordView r) {
  unsigned bits = 0;
  // Over all eight positions, as the report shows the field, whatever its
  // length byte says: a foreign record's shown text is found.
  if (m.needs & kName)
    bits |= (m.s.emptyName && !r.name().empty()) || m.names.hit(r.nameColumn()) ? kName : 0;
  if (m.needs & kUse)
    bits |= (m.s.emptyUse && !r.use().empty()) || m.uses.hit(r.useColumn()) ? kUse : 0;
  if (m.needs & kComment) bits |= occurs(m.s.comment, r.comment()) ? kComment : 0;
  return (m.truth >> bits) & 1;
}

}  // namespace

std::string normaliseSearchWord(std::string_view word) {
  const size_t blank = word.substr(0, 8).find(' ');
  if (blank != std::string_view::npos) word = word.substr(0, blank);
  return upperText(word);
}

SearchWords prepareSearch(const Selection& settings) {
  SearchWords s;
  s.option = settings.searchOption;
  for (const std::string& n : settings.searchNames)
    addOnce(s.names, normaliseSearchWord(n).substr(0, 8));
  for (const std::string& u : settings.searchUses)
    addOnce(s.uses, normaliseSearchWord(u).substr(0, 8));
  std::string comment = upperText(settings.searchComment);
  while (!comment.empty() && comment.back() == ' ') comment.pop_back();
  s.comment = comment.substr(0, RecordView::kCommentCapacity);
  // The stored value itself, not its normalised form: the free slot
  // "None    " is not "None".
  s.firstNameIsNone = settings.searchNames[0] == "None" || settings.searchNames[0].empty();
  for (const std::string& n : s.names) {
    if (n.empty())
      s.emptyName = true;
    else
      s.packedNames[static_cast<size_t>(s.packedNameCount++)] = packed(n);
  }
  for (const std::string& u : s.uses) {
    if (u.empty())
      s.emptyUse = true;
    else
      s.packedUses[static_cast<size_t>(s.packedUseCount++)] = packed(u);
  }
  return s;
}

bool selects(const SearchWords& s, RecordView r) {
  Matcher matcher(s);
  return selectsRecord(matcher, r);
}

int64_t elapsedSeconds(RecordView view) {
  return elapsedOf(view);
}

bool inDateRange(const Selection& settings, RecordView record, DateRule rule) {
  const int64_t on = dateAt(record.bytes + RecordView::kLogOn);
  if (on < settings.startDate) return false;
  return rule == DateRule::logOnStamp
             ? on <= settings.stopDate
             : dateAt(record.bytes + RecordView::kLogOff) <= settings.stopDate;
}

RecordDates recordDates(RecordView view) {
  return {dateAt(view.bytes + RecordView::kLogOn), dateAt(view.bytes + RecordView::kLogOff)};
}

double sharePercent(const ScanTotals& t) {
  if (t.allTime <= 0) return 0.0;
  return static_cast<double>(t.matchedTime) / static_cast<double>(t.allTime) * 100.0;
}

records::LogRecordBytes makeBlankRecord() {
  records::LogRecord filler;
  filler.name.assign(" ");
  filler.use.assign(" ");
  return records::encodeLogRecord(filler);
}

int runScan(const Selection& settings, RecordSource& source, ScanSink& sink, ScanTotals& totals,
            bool* readError) {
  totals = ScanTotals{};
  if (readError) *readError = false;
  const SearchWords search = prepareSearch(settings);
  Matcher matcher(search);
  const bool logOnOnly = sink.dateRule == DateRule::logOnStamp;
  const int64_t start = settings.startDate, stop = settings.stopDate;
  const records::LogRecordBytes filler = makeBlankRecord();
  const std::unique_ptr<uint8_t[]> block(new uint8_t[kBlockRecords * kRecordSize]);

  // Sums in locals: the compiler keeps them in registers through the loop.
  ScanTotals t;
  auto ending = [&](int error) {
    totals = t;
    return error;
  };
  for (platform::RecordReader& log : source.logs) {
    for (;;) {
      size_t got = 0;
      if (const int error = log.readRecords(block.get(), kBlockRecords * kRecordSize, got)) {
        if (readError) *readError = true;
        return ending(error);
      }
      if (got == 0) break;
      size_t count = got / kRecordSize;
      t.records += count;
      // The last group of the log is filled up with the filler record,
      // which has no time and no date in any range.
      while (count % kRecordsPerGroup != 0)
        std::memcpy(block.get() + count++ * kRecordSize, filler.data(), kRecordSize);
      for (size_t group = 0; group < count; group += kRecordsPerGroup) {
        for (size_t slot = group; slot < group + kRecordsPerGroup; ++slot) {
          const RecordView record{block.get() + slot * kRecordSize};
          const int64_t seconds = elapsedOf(record);
          const int64_t counted = seconds > 0 ? seconds : 0;
          t.allTime += counted;
          const int64_t on = dateAt(record.bytes + RecordView::kLogOn);
          if (on < start) continue;
          if (logOnOnly ? on > stop : dateAt(record.bytes + RecordView::kLogOff) > stop) continue;
          if (selectsRecord(matcher, record)) {
            ++t.selected;
            t.matchedTime += counted;
            if (const int error = sink.entry ? sink.entry(sink.context, record, seconds) : 0)
              return ending(error);
          }
        }
      }
    }
  }
  return ending(platform::dosError::kNone);
}

BlockSelector::BlockSelector(const SearchWords& search, const Selection& settings, DateRule rule)
    : matcher_(new Matcher(search)),
      logOnOnly_(rule == DateRule::logOnStamp),
      start_(settings.startDate),
      stop_(settings.stopDate),
      filler_(makeBlankRecord()) {}

BlockSelector::~BlockSelector() = default;

// runScan's loop, the sink's calls left out: a block's records are all
// taken at once, so that the entries can be written on another thread.
size_t BlockSelector::select(uint8_t* block, size_t count, ScanTotals& t, Selected* selected) {
  Matcher& matcher = *matcher_;
  t.records += count;
  while (count % kRecordsPerGroup != 0)
    std::memcpy(block + count++ * kRecordSize, filler_.data(), kRecordSize);
  size_t n = 0;
  for (size_t slot = 0; slot < count; ++slot) {
    const RecordView record{block + slot * kRecordSize};
    const int64_t seconds = elapsedOf(record);
    const int64_t counted = seconds > 0 ? seconds : 0;
    t.allTime += counted;
    const int64_t on = dateAt(record.bytes + RecordView::kLogOn);
    if (on < start_) continue;
    if (logOnOnly_ ? on > stop_ : dateAt(record.bytes + RecordView::kLogOff) > stop_) continue;
    if (selectsRecord(matcher, record)) {
      t.matchedTime += counted;
      selected[n++] = {static_cast<uint32_t>(slot), seconds};
    }
  }
  t.selected += n;
  return n;
}

}  // namespace logs
