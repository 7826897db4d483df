/*
 * Reads logs block by block, sums the logged time of every record and hands those that lie in the
 * date range and match the search to a sink. The search words are prepared once per scan; each
 * record then goes through its elapsed time, its dates and, when in range, the option table. Words
 * and fields are upper-cased through the same table, so matching ignores the case of a to z. The
 * results gather in the caller's ScanTotals, and an error from a read or the sink ends the scan at
 * once.
 */
#include "totals/scan.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "common/elapsed.h"
#include "platform/dos.h"

namespace totals {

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

// Upper-cased (a-z only) copy of a field into out; returns its length.
size_t upperInto(std::string_view field, char* out) {
  // Nothing checks the room in out: the caller's buffer must hold the whole field. The cast to
  // uint8_t keeps bytes above 127 from becoming negative indexes.
  for (size_t i = 0; i < field.size(); ++i)
    out[i] = static_cast<char>(kUpper.map[static_cast<uint8_t>(field[i])]);
  return field.size();
}

// A word occurs in a field: an empty word at the first position of every
// field that is not empty, nowhere in an empty one.
bool occurs(std::string_view word, std::string_view field) {
  if (field.empty()) return false;
  return field.find(word) != std::string_view::npos;
}

// The words must already be upper-cased, since only the field is converted here. One hit is
// enough, and an empty list matches nothing.
bool anyOccurs(const std::vector<std::string>& words, std::string_view rawField) {
  char upper[RecordView::kCommentCapacity];
  const std::string_view field(upper, upperInto(rawField, upper));
  for (const std::string& w : words)
    if (occurs(w, field)) return true;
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

bool leapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1 to 12, as it indexes the table; realStamp tests it first.
  return month == 2 && leapYear(year) ? 29 : kDays[month - 1];
}

// The decimal digits of the year, then month and day each at least two
// wide with a leading 0, read back as one number.
int64_t dateNumber(int year, int month, int day) {
  // For 2024, 3, 5 this gives 2024 * 100 + 3 = 202403, then 202403 * 100 + 5 = 20240305. A damaged
  // month or day of three digits shifts by 1000, so its digits still stand whole.
  auto scale = [](int v) -> int64_t { return v < 100 ? 100 : 1000; };
  return (static_cast<int64_t>(year) * scale(month) + month) * scale(day) + day;
}

}  // namespace

std::string normaliseSearchWord(std::string_view word) {
  // A blank after the eighth character cuts nothing, so the result can be longer than 8. A word
  // that begins with a blank becomes empty, and then matches every field that is not empty.
  const size_t blank = word.substr(0, 8).find(' ');
  if (blank != std::string_view::npos) word = word.substr(0, blank);
  return upperText(word);
}

SearchWords prepareSearch(const TotalsSettings& settings) {
  SearchWords s;
  s.option = settings.searchOption;
  // Free slots are not skipped: three of them become the single word NONE.
  for (const std::string& n : settings.searchNames) addOnce(s.names, normaliseSearchWord(n).substr(0, 8));
  for (const std::string& u : settings.searchUses) addOnce(s.uses, normaliseSearchWord(u).substr(0, 8));
  // Only blanks at the end go; those inside the comment stay and must match.
  std::string comment = upperText(settings.searchComment);
  while (!comment.empty() && comment.back() == ' ') comment.pop_back();
  s.comment = comment.substr(0, RecordView::kCommentCapacity);
  // The stored value itself, not its normalised form: the free slot
  // "None    " is not "None".
  s.firstNameIsNone = settings.searchNames[0] == "None" || settings.searchNames[0].empty();
  return s;
}

bool selects(const SearchWords& s, RecordView r) {
  // The three tests are lambdas so that && and || run only those the option needs.
  auto name = [&] { return anyOccurs(s.names, r.name()); };
  auto use = [&] { return anyOccurs(s.uses, r.use()); };
  auto comment = [&] {
    char upper[RecordView::kCommentCapacity];
    return occurs(s.comment, std::string_view(upper, upperInto(r.comment(), upper)));
  };
  switch (s.option) {
    case 0: return true;
    case 1: return s.firstNameIsNone || name();
    case 2: return use();
    case 3: return comment();
    case 4: return name() && use();
    case 5: return name() || use();
    case 6: return name() && comment();
    case 7: return name() || comment();
    case 8: return use() && comment();
    case 9: return use() || comment();
    case 10: return name() && use() && comment();
    case 11: return (name() && use()) || comment();
    case 12: return (name() && comment()) || use();
    case 13: return name() || use() || comment();
    default: return false;
  }
}

bool realStamp(const Stamp& t) {
  // The month's range is tested before daysInMonth uses it, so the order matters. 29 February
  // passes for 2024 but not for 2023.
  return t.year >= 1 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
         t.day <= daysInMonth(t.year, t.month) && t.hour <= 23 && t.minute <= 59 && t.second <= 59;
}

int64_t elapsedSeconds(RecordView view) {
  const Stamp on = view.logOn(), off = view.logOff();
  // Both stamps are checked before the casts below narrow their fields for the shared elapsed-time
  // routine.
  if (!realStamp(on) || !realStamp(off)) return kNoTime;
  records::LogRecord r;
  r.logOnYear = static_cast<uint16_t>(on.year);
  r.logOnMonth = static_cast<uint8_t>(on.month);
  r.logOnDay = static_cast<uint8_t>(on.day);
  r.logOnHour = static_cast<uint8_t>(on.hour);
  r.logOnMinute = static_cast<uint8_t>(on.minute);
  r.logOnSecond = static_cast<uint8_t>(on.second);
  r.logOffYear = static_cast<uint16_t>(off.year);
  r.logOffMonth = static_cast<uint8_t>(off.month);
  r.logOffDay = static_cast<uint8_t>(off.day);
  r.logOffHour = static_cast<uint8_t>(off.hour);
  r.logOffMinute = static_cast<uint8_t>(off.minute);
  r.logOffSecond = static_cast<uint8_t>(off.second);
  return common::elapsedSecondsAtLogOff(r);
}

RecordDates recordDates(RecordView view) {
  // Stamps are not checked here: a record without a valid time still gets date numbers and can
  // fall in the range.
  const Stamp on = view.logOn(), off = view.logOff();
  return {dateNumber(on.year, on.month, on.day), dateNumber(off.year, off.month, off.day)};
}

double sharePercent(const ScanTotals& t) {
  // Guards the division. With 900 seconds matched of 3600, the share is 25.
  if (t.allTime <= 0) return 0.0;
  return static_cast<double>(t.matchedTime) / static_cast<double>(t.allTime) * 100.0;
}

records::LogRecordBytes fillerRecord() {
  records::LogRecord filler;
  filler.name.assign(" ");
  filler.use.assign(" ");
  return records::encodeLogRecord(filler);
}

int runScan(const TotalsSettings& settings, RecordSource& source, ScanSink& sink,
            ScanTotals& totals, bool* readError) {
  totals = ScanTotals{};
  if (readError) *readError = false;
  const SearchWords search = prepareSearch(settings);
  const bool logOnOnly = sink.dateRule == DateRule::logOnStamp;
  const int64_t start = settings.startDate, stop = settings.stopDate;
  const records::LogRecordBytes filler = fillerRecord();
  const std::unique_ptr<uint8_t[]> block(new uint8_t[kBlockRecords * kRecordSize]);

  for (platform::RecordReader& log : source.logs) {
    for (;;) {
      size_t got = 0;
      // Totals gathered before an error stay in place; readError tells a failed read from an error
      // of the sink.
      if (const int error = log.readRecords(block.get(), kBlockRecords * kRecordSize, got)) {
        if (readError) *readError = true;
        return error;
      }
      if (got == 0) break;
      // Bytes after the last whole record are dropped. The count is added to the totals before
      // filling up, so fillers are never counted as records.
      size_t count = got / kRecordSize;
      totals.records += count;
      // The last group of the log is filled up with the filler record,
      // which has no time and no date in any range.
      while (count % kRecordsPerGroup != 0)
        std::memcpy(block.get() + count++ * kRecordSize, filler.data(), kRecordSize);
      for (size_t group = 0; group < count; group += kRecordsPerGroup) {
        for (size_t slot = group; slot < group + kRecordsPerGroup; ++slot) {
          const RecordView record{block.get() + slot * kRecordSize};
          const int64_t seconds = elapsedSeconds(record);
          // A clock set back, or a missing time, adds 0 to the sums, while the sink still receives
          // the unchanged value.
          const int64_t counted = seconds > 0 ? seconds : 0;
          totals.allTime += counted;
          const RecordDates dates = recordDates(record);
          // An entry from 20231231 to 20240101 with stop date 20231231 is kept by the log-on rule
          // and dropped when both stamps count. Time outside the range is already in allTime, so
          // shares are of the whole log.
          const bool inRange = logOnOnly ? (start <= dates.on && dates.on <= stop)
                                         : (start <= dates.on && dates.off <= stop);
          if (!inRange) continue;
          if (selects(search, record)) {
            ++totals.selected;
            totals.matchedTime += counted;
            if (const int error = sink.entry ? sink.entry(sink.context, record, seconds) : 0)
              return error;
          }
          // Runs after the entry call for the same record, and also for records the search
          // rejected.
          if (sink.afterInRange)
            if (const int error = sink.afterInRange(sink.context)) return error;
        }
      }
    }
  }
  return platform::dosError::kNone;
}

}  // namespace totals
