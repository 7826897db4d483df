/*
 * Builds logs in memory, writes them to real files, runs them through runScan and compares the
 * names, times and totals that reach the sink with what is worked out here. The fixture's scan
 * opens the files and passes a collecting sink, whose results land in a Seen owned by the test. A
 * small fixed log serves the table of search combinations, and smaller tests pin single rules of
 * words, dates and record fields. The second half writes the selection rules out again in slow,
 * plain form and holds the fast matching against them, on hand-made and on random records.
 */
#include "logs/scan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "logs/elapsed.h"
#include "logs/test_records.h"
#include "platform/test_directory.h"
#include "platform/test_watchdog.h"

namespace logs {
namespace {

using test_records::Entry;
using test_records::logOf;

// One small office log: every search combination is judged against it.
const std::vector<Entry> kOffice = {
    // name, use, comment, on d m y h m s, off d m y h m s
    {"JOHN", "BUDGET", "late shift", 5, 3, 1990, 9, 0, 0, 5, 3, 1990, 10, 0, 0},  // 3600
    {"MAJOR", "GAMES", "", 6, 3, 1990, 9, 0, 0, 6, 3, 1990, 9, 30, 0},            // 1800
    {"ann", "letters", "none of it", 7, 3, 1990, 8, 0, 0, 7, 3, 1990, 8, 10, 0},  // 600
    {"Bob", "Budget", "Report", 8, 3, 1990, 13, 0, 0, 8, 3, 1990, 13, 0, 30},     // 30
};

// One row of the option table. In names and uses an empty string leaves that slot at its start
// value, and the name "<empty>" stands for a word that is really empty. For the comment it is "-"
// that keeps the start value, while "" is an empty word.
struct SearchCase {
  int option;
  std::string names[3], uses[3], comment;
  std::vector<int> selected;  // indexes into kOffice
};

// Starts from the default settings, so a row states only what it changes. The dates stay at their
// defaults too, and the option 0 row, which expects all four entries, relies on that range taking
// in March 1990.
Selection settingsFor(const SearchCase& c) {
  Selection s = defaultSelection(1990);
  s.searchOption = static_cast<int16_t>(c.option);
  for (int i = 0; i < 3; ++i) {
    if (c.names[i] == "<empty>")
      s.searchNames[static_cast<size_t>(i)].clear();
    else if (!c.names[i].empty())
      s.searchNames[static_cast<size_t>(i)] = c.names[i];
    // There is no marker for an empty use here: the table cannot express one, and
    // AnEmptyWordIsFoundInNoEmptyField sets it directly.
    if (!c.uses[i].empty()) s.searchUses[static_cast<size_t>(i)] = c.uses[i];
  }
  if (c.comment != "-") s.searchComment = c.comment;
  return s;
}

// The scan over bytes written to a real file and read back.
class ScanTest : public platform::test_support::TempDirectoryTest {
 protected:
  platform::test_support::Watchdog watchdog;  // a deadlock fails the test in seconds
  void SetUp() override { makeBase("tallix-scan"); }

  // What the sink was given, in the order of the calls: names[i] and seconds[i] belong to the same
  // record.
  struct Seen {
    std::vector<std::string> names;
    std::vector<int64_t> seconds;
  };
  // Static because ScanSink holds a plain function pointer; the Seen to fill comes back through
  // context.
  static int collect(void* context, RecordView r, int64_t seconds) {
    auto* seen = static_cast<Seen*>(context);
    // Stored as a string of its own, since a RecordView only points at bytes that belong to
    // someone else.
    seen->names.emplace_back(r.name());
    seen->seconds.push_back(seconds);
    // Any other value would be taken as a DOS error and end the scan at once.
    return 0;
  }

  // Opens the paths in the order given, which is the order the records arrive in; the same path
  // may be given twice. Results are appended to seen, so each scan needs a fresh one if its names
  // are to be compared.
  ScanTotals scan(const Selection& s, const std::vector<std::string>& paths, Seen& seen,
                  DateRule rule = DateRule::bothStamps) {
    RecordSource source;
    for (const std::string& p : paths) {
      platform::RecordReader r;
      // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
      // returns a value. A failed open is reported with its path and the scan still runs.
      EXPECT_EQ(r.openHost(p, records::kLogRecordSize), 0) << p;
      source.logs.push_back(std::move(r));
    }
    ScanSink sink{&seen, collect, rule};
    ScanTotals totals;
    EXPECT_EQ(runScan(s, source, sink, totals), 0);
    return totals;
  }
};

TEST_F(ScanTest, EveryOptionAgainstOneLog) {
  const std::string log = writeFile("office.prm", logOf(kOffice));
  // Two rows of option 1 differ only in the first name: left at its start value it selects
  // nothing, while exactly "None" selects everything. In the rows of options 11 and 12 the part
  // outside the brackets is enough alone: {12, john, games, late} takes entry 0 by name and
  // comment, and entry 1 by its use.
  const SearchCase kCases[] = {
      {0, {}, {}, "-", {0, 1, 2, 3}},
      // With the start values options 2 to 13 look for NONE.
      {1, {}, {}, "-", {}},
      {2, {}, {}, "-", {}},
      {3, {}, {}, "-", {2}},  // "none of it"
      {13, {}, {}, "-", {2}},
      {1, {"jo"}, {}, "-", {0, 1}},  // JOHN and MAJOR
      {1, {"None"}, {}, "-", {0, 1, 2, 3}},
      {1, {"<empty>"}, {}, "-", {0, 1, 2, 3}},
      {2, {}, {"budget"}, "-", {0, 3}},
      {3, {}, {}, "LATE SHIFT   ", {0}},
      {3, {}, {}, "", {0, 2, 3}},  // an empty word: every record with a comment
      {4, {"bob", "john"}, {"budget"}, "-", {0, 3}},
      {4, {"major"}, {"budget"}, "-", {}},
      {5, {"major"}, {"budget"}, "-", {0, 1, 3}},
      {6, {"john", "bob"}, {}, "report", {3}},
      {7, {"ann"}, {}, "report", {2, 3}},
      {8, {}, {"budget"}, "late", {0}},
      {9, {}, {"games"}, "late", {0, 1}},
      {10, {"john", "bob"}, {"budget"}, "report", {3}},
      {11, {"major"}, {"games"}, "report", {1, 3}},
      {12, {"major"}, {"letters"}, "late", {2}},
      {12, {"john"}, {"games"}, "late", {0, 1}},
      {13, {"ann"}, {"games"}, "report", {1, 2, 3}},
      {1, {"MARY ANN"}, {}, "-", {}},             // looked for as MARY
      {1, {"x", "y", "ANN     "}, {}, "-", {2}},  // the third slot counts
  };
  for (const SearchCase& c : kCases) {
    Seen seen;
    const ScanTotals t = scan(settingsFor(c), {log}, seen);
    std::vector<std::string> expected;
    // A full name field comes back with its blanks and in its own case, so "ann" is expected as
    // "ann     ", although the search ignores case.
    for (int i : c.selected)
      expected.push_back(records::padTo(kOffice[static_cast<size_t>(i)].name, 8));
    EXPECT_EQ(seen.names, expected) << "option " << c.option << " " << c.names[0] << " "
                                    << c.uses[0] << " '" << c.comment << "'";
    // 3600 + 1800 + 600 + 30, the same in every row: the sum of all logged time must not depend on
    // what was selected.
    EXPECT_EQ(t.allTime, 6030);
    EXPECT_EQ(t.records, 4u);
    EXPECT_EQ(t.selected, expected.size());
  }
}

// The entries straddle both ends of the year. A begins on 19891231 and D ends on 19910101, so both
// are left out when both stamps count, yet their 7200 and 5400 seconds stay in the total the share
// is taken of.
TEST_F(ScanTest, TheShareIsOfAllLoggedTimeAndTheRangeHoldsBothStamps) {
  const std::vector<Entry> entries = {
      {"A", "U", "", 31, 12, 1989, 23, 0, 0, 1, 1, 1990, 1, 0, 0},     // on before the start
      {"B", "U", "", 1, 1, 1990, 0, 0, 0, 1, 1, 1990, 3, 0, 0},        // first day
      {"C", "U", "", 31, 12, 1990, 10, 0, 0, 31, 12, 1990, 11, 0, 0},  // last day
      {"D", "U", "", 31, 12, 1990, 23, 0, 0, 1, 1, 1991, 0, 30, 0},    // off after the stop
  };
  Selection s = defaultSelection(1990);
  s.startDate = 19900101;
  s.stopDate = 19901231;
  Seen seen;
  const ScanTotals t = scan(s, {writeFile("range.prm", logOf(entries))}, seen);
  EXPECT_EQ(seen.names, (std::vector<std::string>{"B       ", "C       "}));
  EXPECT_EQ(t.allTime, 7200 + 10800 + 3600 + 5400);
  // B's 10800 and C's 3600; out of 27000 that makes about 53.3 per cent.
  EXPECT_EQ(t.matchedTime, 14400);
  EXPECT_DOUBLE_EQ(sharePercent(t), 14400.0 / 27000.0 * 100.0);

  // Billing's rule: the log-on stamp alone decides.
  Seen byLogOn;
  // D comes in because it began on 19901231, the last day of the range. A stays out, since its
  // log-on stamp is the one before the start.
  scan(s, {writeFile("range.prm", logOf(entries))}, byLogOn, DateRule::logOnStamp);
  EXPECT_EQ(byLogOn.names, (std::vector<std::string>{"B       ", "C       ", "D       "}));
}

// BADDAY is listed although 30 February does not exist: the range compares dates as numbers, and
// 19900230 lies between 19900101 and 19901231.
TEST_F(ScanTest, RecordsWithoutTimeAreListedAndAddNothing) {
  std::vector<uint8_t> bytes = logOf({
      {"BACK", "U", "", 5, 3, 1990, 10, 0, 0, 5, 3, 1990, 9, 0, 0},      // clock went back
      {"BADDAY", "U", "", 30, 2, 1990, 9, 0, 0, 30, 2, 1990, 10, 0, 0},  // no such day
      {"BADHOUR", "U", "", 5, 3, 1990, 25, 0, 0, 5, 3, 1990, 26, 0, 0},
      {"GOOD", "U", "", 5, 3, 1990, 9, 0, 0, 5, 3, 1990, 9, 0, 7},
  });
  Selection s = defaultSelection(1990);
  s.startDate = 19900101;
  s.stopDate = 19901231;
  Seen seen;
  const ScanTotals t = scan(s, {writeFile("odd.prm", bytes)}, seen);
  EXPECT_EQ(seen.seconds, (std::vector<int64_t>{-3600, kNoTime, kNoTime, 7}));
  // Only GOOD counts. Adding the negative times as they stand would pull the sum below zero, so a
  // time of 0 or less goes in as 0, though the sink still sees -3600.
  EXPECT_EQ(t.allTime, 7);
  EXPECT_EQ(t.matchedTime, 7);
}

TEST_F(ScanTest, AnEmptyLogHasAShareOfZero) {
  Seen seen;
  const ScanTotals t = scan(defaultSelection(1990), {writeFile("empty.prm", {})}, seen);
  EXPECT_EQ(t.records, 0u);
  // Without the special case for no logged time this would be 0 divided by 0, which is not a
  // number and equals nothing.
  EXPECT_EQ(sharePercent(t), 0.0);
}

// Logs that end on a group's or a block's boundary, one record either side,
// and with a tail shorter than a record: every whole record counts once and
// the tail is no record.
TEST_F(ScanTest, BlockBoundariesAndAnIncompleteTail) {
  // 25 records in each of 575 groups: 14375.
  const size_t block = kRecordsPerGroup * kGroupsPerBlock;
  const size_t kCounts[] = {1, 24, 25, 26, 50, block - 1, block, block + 1, 2 * block};
  for (size_t count : kCounts) {
    for (size_t tail : {size_t{0}, size_t{1}, size_t{72}}) {
      // Every record lasts one second, so the summed time must equal the number of records.
      std::vector<uint8_t> one = test_records::bytesOf(
          test_records::recordOf({"N", "U", "c", 5, 3, 1990, 9, 0, 0, 5, 3, 1990, 9, 0, 1}));
      std::vector<uint8_t> bytes;
      bytes.reserve(count * one.size() + tail);
      for (size_t i = 0; i < count; ++i) bytes.insert(bytes.end(), one.begin(), one.end());
      bytes.insert(bytes.end(), one.begin(), one.begin() + static_cast<long>(tail));
      Seen seen;
      const ScanTotals t = scan(defaultSelection(1990), {writeFile("n.prm", bytes)}, seen);
      // Catches a filler record that was counted: with 26 records the second group holds one real
      // record and 24 fillers, and the answer must still be 26.
      EXPECT_EQ(t.records, count) << count << " + " << tail;
      EXPECT_EQ(t.selected, count);
      EXPECT_EQ(t.allTime, static_cast<int64_t>(count));
    }
  }
}

TEST_F(ScanTest, SeveralLogsAreReadAsOne) {
  const std::string a = writeFile("a.prm", logOf({kOffice[0], kOffice[1]}));
  const std::string b = writeFile("b.prm", logOf({kOffice[2]}));
  Seen seen;
  // The first log is opened a second time through a reader of its own, so its 5400 seconds count
  // twice. The single record of the second log must come third, between the two passes.
  const ScanTotals t = scan(defaultSelection(1990), {a, b, a}, seen);
  EXPECT_EQ(seen.names.size(), 5u);
  EXPECT_EQ(seen.names[2], "ann     ");
  EXPECT_EQ(t.allTime, 2 * 5400 + 600);
}

// The word is not shortened to 8 here: ten letters come back as ten, and a blank in ninth place is
// kept. The cut to 8 is a later step, as in prepareSearch and plainSelects.
TEST(NormaliseSearchWord, CutAtTheFirstBlankAndUpperCased) {
  const std::pair<const char*, const char*> kCases[] = {
      {"bob", "BOB"},
      {"BOB     ", "BOB"},
      {"None    ", "NONE"},
      {"MARY ANN", "MARY"},
      {" lead", ""},
      {"", ""},
      {"abcdefghij", "ABCDEFGHIJ"},
      {"abcdefgh ij", "ABCDEFGH IJ"} /* no blank among the first 8 */,
      {"\x84z", "\x84Z"},
  };
  for (const auto& [word, expected] : kCases)
    EXPECT_EQ(normaliseSearchWord(word), expected) << word;
}

TEST(RecordDates, DigitsOfEachStampReadAsANumber) {
  const records::LogRecordBytes b = records::encodeLogRecord(
      test_records::recordOf({"A", "U", "", 5, 5, 1990, 0, 0, 0, 31, 12, 2026, 0, 0, 0}));
  const RecordDates d = recordDates(RecordView{b.data()});
  // Year * 10000 + month * 100 + day, so a one-digit day and month still fill two places each:
  // 19900000 + 500 + 5.
  EXPECT_EQ(d.on, 19900505);
  EXPECT_EQ(d.off, 20261231);
  const records::LogRecordBytes filler = makeBlankRecord();
  // The date 0 lies below a start such as 19900101, and a record without time adds nothing to the
  // sums, which lets the filler complete a group unnoticed.
  EXPECT_EQ(recordDates(RecordView{filler.data()}).on, 0);
  EXPECT_EQ(elapsedSeconds(RecordView{filler.data()}), kNoTime);
}

TEST(RecordView, LengthBytesAboveTheCapacityCountAsTheCapacity) {
  records::LogRecordBytes b{};
  // Bytes 0, 23 and 32 hold the lengths of name, use and comment, whose capacities are 8, 8 and
  // 40. Taken at its word, a length of 200 would run the name on across the use and the comment.
  b[0] = 200;
  for (int i = 1; i <= 8; ++i) b[static_cast<size_t>(i)] = 'n';
  // One above the capacity, the smallest length that has to be cut.
  b[23] = 9;
  b[32] = 255;
  const RecordView v{b.data()};
  EXPECT_EQ(v.name(), "nnnnnnnn");
  EXPECT_EQ(v.use().size(), 8u);
  EXPECT_EQ(v.comment().size(), 40u);
}

}  // namespace
}  // namespace logs

namespace logs {
namespace {

// The scan's fast tests against the rules written plainly: random fields
// (lower case, bytes above 127, short lengths, lengths above the capacity)
// and random stamps, every option.
std::string plainUpper(std::string_view text) {
  std::string out(text);
  // Only a-z change, whatever the locale. Bytes above 127 fall outside the test whether char is
  // signed or not, so they stay as they are.
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

// The word must already be upper-cased; only the field is converted here. An empty word is found
// at position 0 of a field that is not empty.
bool plainOccurs(const std::string& word, std::string_view field) {
  return !field.empty() && plainUpper(field).find(word) != std::string::npos;
}

bool plainSelects(const Selection& s, RecordView r) {
  bool n = false, u = false;
  // A word over the 8 positions the report shows; an empty word by the
  // field's own length, as the column always holds 8 positions.
  auto found = [](const std::string& w, std::string_view field, std::string_view column) {
    const std::string word = normaliseSearchWord(w).substr(0, 8);
    return word.empty() ? !field.empty() : plainOccurs(word, column);
  };
  for (const std::string& w : s.searchNames) n = n || found(w, r.name(), r.nameColumn());
  for (const std::string& w : s.searchUses) u = u || found(w, r.use(), r.useColumn());
  // The blanks go first and the cut to 40 comes after. In the other order, a blank that the cut
  // leaves in fortieth place would be lost as well, and the word would match more comments.
  std::string comment = plainUpper(s.searchComment);
  while (!comment.empty() && comment.back() == ' ') comment.pop_back();
  const bool c = plainOccurs(comment.substr(0, 40), r.comment());
  switch (s.searchOption) {
    case 0:
      return true;
    case 1:
      // Looks at the first name as it was entered, before it is normalised: "None" selects
      // everything, but "NONE" or "None" followed by blanks is an ordinary word to search for.
      return n || s.searchNames[0] == "None" || s.searchNames[0].empty();
    case 2:
      return u;
    case 3:
      return c;
    case 4:
      return n && u;
    case 5:
      return n || u;
    case 6:
      return n && c;
    case 7:
      return n || c;
    case 8:
      return u && c;
    case 9:
      return u || c;
    case 10:
      return n && u && c;
    case 11:
      return (n && u) || c;
    case 12:
      return (n && c) || u;
    // Option 13, and any number that has no case of its own.
    default:
      return n || u || c;
  }
}

// Names and uses are searched over all eight positions, as the report shows
// them: a foreign record whose length byte is short is found by its shown text.
TEST_F(ScanTest, NamesAndUsesAreSearchedAsTheReportShowsThem) {
  records::LogRecordBytes b = records::encodeLogRecord(records::LogRecord{});
  const char kName[] = "ANN  BOB", kUse[] = "WORKPLAY";
  b[0] = 3;  // "ANN" by its length byte
  // Eight characters only; the array's closing zero byte would otherwise land in the byte after
  // the name.
  std::copy(kName, kName + 8, b.begin() + 1);
  b[23] = 4;  // "WORK"
  std::copy(kUse, kUse + 8, b.begin() + 24);
  const RecordView v{b.data()};
  struct Case {
    const char* name;
    const char* use;
    int option;
    bool selected;
  };
  // BOB stands in positions 6 to 8, beyond the length of 3, and PLAY in 5 to 8, beyond the length
  // of 4; a search by length would miss both. The word left empty in a row belongs to the field
  // its option does not look at.
  const Case kCases[] = {
      {"bob", "", 1, true},  {"ann", "", 1, true},  {"carl", "", 1, false},
      {"", "play", 2, true}, {"", "work", 2, true}, {"", "game", 2, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + "/" + c.use);
    Selection s = defaultSelection(2026);
    s.searchOption = static_cast<int16_t>(c.option);
    s.searchNames[0] = c.name;
    s.searchUses[0] = c.use;
    // Asked directly, without a file: selects leaves the date range out, so the record's stamps do
    // not matter.
    EXPECT_EQ(selects(prepareSearch(s), v), c.selected);
  }
}

TEST_F(ScanTest, AnEmptyWordIsFoundInNoEmptyField) {
  // A foreign record with blank name and use of length 0, and one of LOG-IN's.
  records::LogRecordBytes blank = records::encodeLogRecord(records::LogRecord{});
  // Only the text is filled with blanks and the length bytes stay 0, so the column looks like
  // eight blanks while the field itself is empty.
  std::fill(blank.begin() + 1, blank.begin() + 9, ' ');
  std::fill(blank.begin() + 24, blank.begin() + 32, ' ');
  records::LogRecord ann;
  ann.name = records::CountedString<8>::of("ANN     ");
  ann.use = records::CountedString<8>::of("WORK    ");
  const records::LogRecordBytes filled = records::encodeLogRecord(ann);
  struct Case {
    const char* what;
    int option;
    std::string names[2], use;
    bool blankSelected, annSelected;
  };
  // ZZZ and NONE occur in neither record, so a record can only be selected through the empty word.
  // In the first row ZZZ also keeps the first name from being empty.
  const Case kCases[] = {
      {"an empty second name", 1, {"ZZZ", ""}, "None", false, true},
      {"an empty use", 2, {"ZZZ", "None"}, "", false, true},
      {"an empty name and an empty use, both needed", 4, {"ZZZ", ""}, "", false, true},
      // Option 1's empty first name selects every name, an empty one too.
      {"an empty first name", 1, {"", "None"}, "None", true, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Selection s = defaultSelection(2026);
    s.searchOption = static_cast<int16_t>(c.option);
    s.searchNames[0] = c.names[0];
    s.searchNames[1] = c.names[1];
    s.searchUses[0] = c.use;
    const SearchWords words = prepareSearch(s);
    EXPECT_EQ(selects(words, RecordView{blank.data()}), c.blankSelected);
    EXPECT_EQ(selects(words, RecordView{filled.data()}), c.annSelected);
  }
}

TEST_F(ScanTest, TheFastTestsAgreeWithThePlainRules) {
  // The fixed seed makes a failing round come back on the next run. Records and settings draw from
  // the same generator, so a change to how many numbers the records use changes every selection
  // after them.
  std::mt19937 random(20261220);
  const std::vector<records::LogRecordBytes> all = test_records::randomRecords(random, 3000);
  const std::string log = writeFile("random.prm", test_records::logOf(all));
  for (int round = 0; round < 60; ++round) {
    // The remainder takes the options in turn, each with a new random selection.
    const Selection s = test_records::randomSelection(random, round % kOptionCount);
    Seen seen;
    const ScanTotals t = scan(s, {log}, seen);
    std::vector<std::string> expected;
    int64_t all_time = 0;
    const SearchWords search = prepareSearch(s);
    for (const records::LogRecordBytes& b : all) {
      const RecordView v{b.data()};
      records::LogRecord r = records::decodeLogRecord(b.data());
      // elapsedSecondsAtLogOff is asked only when both stamps are real dates and times; otherwise
      // the expected answer is kNoTime.
      const bool real = platform::realStamp(v.logOn()) && platform::realStamp(v.logOff());
      const int64_t e = real ? logs::elapsedSecondsAtLogOff(r) : kNoTime;
      EXPECT_EQ(elapsedSeconds(v), e);
      // Summed before the range and the search are looked at, as all logged time covers the whole
      // log.
      all_time += e > 0 ? e : 0;
      // Compared for every record, those outside the date range too, which the scan itself would
      // never hand to the sink.
      EXPECT_EQ(selects(search, v), plainSelects(s, v));
      const platform::Stamp on = v.logOn(), off = v.logOff();
      // Both stamps are tested, the rule that scan uses when none is given.
      const bool inRange = s.startDate <= on.year * 10000 + on.month * 100 + on.day &&
                           off.year * 10000 + off.month * 100 + off.day <= s.stopDate;
      if (inRange && plainSelects(s, v)) expected.emplace_back(v.name());
    }
    EXPECT_EQ(seen.names, expected) << "option " << s.searchOption;
    EXPECT_EQ(t.allTime, all_time);
  }
}

}  // namespace
}  // namespace logs
