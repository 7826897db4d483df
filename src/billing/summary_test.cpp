/*
 * Pins down how billing entries become groups and how groups become printed tables. Key lists go
 * through parseSummaryKeys into a SummaryTable, entries enter it by hand-made fields or by a scan
 * of a log written to disk, and the result is read back through sortedGroups or finishSummary. The
 * writers' output is compared character for character, so widths, rounding, row order and line
 * ends are part of what is fixed. Shares are taken of the time of the whole log, which each caller
 * hands to finishSummary separately from the selected entries.
 */
#include "billing/summary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "logs/test_records.h"
#include "platform/record_reader.h"
#include "platform/test_directory.h"

namespace billing {
namespace {

// EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so cannot
// stand in a function that returns one. After a failed parse the test goes on with whatever the
// keys then hold.
SummaryKeys keysOf(const char* text) {
  SummaryKeys keys;
  std::string error;
  EXPECT_TRUE(parseSummaryKeys(text, keys, error)) << error;
  return keys;
}

// A field as a record holds it: 8 characters, the rest after the text zero.
struct Field {
  uint8_t chars[8] = {};
  // The length of the whole literal, not capped at 8: a longer text would reach the table with a
  // length above the field's capacity, while chars holds just its first 8 characters.
  size_t length;
  explicit Field(const char* text) : length(std::strlen(text)) {
    std::memcpy(chars, text, std::min<size_t>(length, 8));
  }
};

void add(SummaryTable& table, const char* name, const char* use, uint32_t date, int64_t seconds) {
  // The table reads 8 characters whatever the length, so even an empty name needs a full
  // zero-filled array behind it; a pointer to the bare literal could be read past its end.
  const Field n(name), u(use);
  // The date is a decimal yyyymmdd: 20261201 / 10000 gives 2026, 20261201 / 100 % 100 gives 12 and
  // 20261201 % 100 gives 1.
  table.add(n.chars, n.length, u.chars, u.length, static_cast<int>(date / 10000),
            static_cast<int>(date / 100 % 100), static_cast<int>(date % 100), seconds);
}

TEST(SummaryTest, KeyListsInTheOrderGiven) {
  const SummaryKeys keys = keysOf("month,name,use");
  ASSERT_EQ(keys.count, 3);
  EXPECT_EQ(keys.list[0], SummaryKey::month);
  EXPECT_EQ(keys.list[1], SummaryKey::name);
  EXPECT_EQ(keys.list[2], SummaryKey::use);
  // Five keys fill SummaryKeys::list to its last place.
  EXPECT_EQ(keysOf("day,month,year,name,use").count, 5);

  // One case per way to go wrong: nothing at all, a word cut short, an empty item at either end, a
  // repeated key, a capital, a blank in place of the comma, and an unknown word.
  for (const char* bad : {"", "nam", "name,", ",name", "name,name", "Name", "name use", "week"}) {
    SCOPED_TRACE(bad);
    SummaryKeys k;
    std::string error;
    EXPECT_FALSE(parseSummaryKeys(bad, k, error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(SummaryTest, TimeFormats) {
  struct Case {
    int64_t seconds;
    const char* hms;
    const char* hours2;
    const char* hours4;
  };
  // Clock time is exact and its hours grow past two digits, while decimal hours are rounded: 3599
  // s is 0.99972 h, which carries to 1.00 at two decimals but stays 0.9997 at four. Negative time
  // prints as zero.
  constexpr Case cases[] = {
      {0, "0:00:00", "0.00", "0.0000"},
      {-30, "0:00:00", "0.00", "0.0000"},
      {1, "0:00:01", "0.00", "0.0003"},
      {17, "0:00:17", "0.00", "0.0047"},
      {18, "0:00:18", "0.01", "0.0050"},  // 0.005 h rounds up
      {3599, "0:59:59", "1.00", "0.9997"},
      {50709, "14:05:09", "14.09", "14.0858"},
      {123 * 3600 + 4 * 60 + 5, "123:04:05", "123.07", "123.0681"},
      {int64_t{2000000} * 3600, "2000000:00:00", "2000000.00", "2000000.0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(reports::formatHms(c.seconds), c.hms);
    EXPECT_EQ(reports::formatHours(c.seconds, 2), c.hours2);
    EXPECT_EQ(reports::formatHours(c.seconds, 4), c.hours4);
  }
  EXPECT_EQ(reports::formatShare(375, 1000), "37.5000");
  EXPECT_EQ(reports::formatShare(1, 3), "33.3333");
  EXPECT_EQ(reports::formatShare(5, 5), "100.0000");
  // A log without any time gives nothing to divide by; the share must come out as zero, as the
  // totals row of an empty selection also expects.
  EXPECT_EQ(reports::formatShare(0, 0), "0.0000");
}

TEST(SummaryTest, NamesGroupUpperCasedWithoutTheirPadding) {
  SummaryTable table(keysOf("name"));
  add(table, "Ann     ", "X", 20261201, 60);
  add(table, "ANN", "X", 20261201, 60);
  add(table, "ann  ", "X", 20261201, 60);
  add(table, "ANNE    ", "X", 20261201, 1);
  add(table, " ANN    ", "X", 20261201, 1);      // a leading blank is part of the name
  add(table, "bob     ", "X", 20261201, -500);   // no time: an entry, no seconds
  add(table, "\x83t\x83   ", "X", 20261201, 7);  // â has no capital in the code page
  add(table, "        ", "X", 20261201, 2);
  // Groups come back by their character codes, not in the order added: the empty name first, then
  // the one with a leading blank, ANN before the longer ANNE, and the code page character above
  // the ASCII letters last.
  const auto groups = table.sortedGroups();
  // ASSERT, because the loop below indexes expected by the number of groups and a seventh group
  // would read past its end.
  ASSERT_EQ(groups.size(), 6u);
  const struct {
    const char* text;
    int64_t entries, seconds;
  } expected[] = {{"", 1, 2},     {" ANN", 1, 1}, {"ANN", 3, 180},
                  {"ANNE", 1, 1}, {"BOB", 1, 0},  {"\x83T\x83", 1, 7}};
  for (size_t i = 0; i < groups.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(groupKeyText(groups[i].key, SummaryKey::name), expected[i].text);
    EXPECT_EQ(groups[i].entries, expected[i].entries);
    EXPECT_EQ(groups[i].seconds, expected[i].seconds);
  }
}

TEST(SummaryTest, LengthBeyondTheFieldCountsAsItsCapacity) {
  SummaryTable table(keysOf("use"));
  const uint8_t chars[8] = {'B', 'U', 'D', 'G', 'E', 'T', 'S', '1'};
  // Only 8 bytes stand behind this length of 200, so it has to be cut to 8 before anything is read
  // or compared. Both calls must then yield the same key.
  table.add(chars, 8, chars, 200, 2026, 12, 1, 10);
  table.add(chars, 8, chars, 8, 2026, 12, 1, 10);
  const auto groups = table.sortedGroups();
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groupKeyText(groups[0].key, SummaryKey::use), "BUDGETS1");
  EXPECT_EQ(groups[0].entries, 2);
}

TEST(SummaryTest, BytesPastTheLengthMeanNothing) {
  // Files from elsewhere leave anything after the text; every spelling is
  // the same use, however often each comes.
  SummaryTable table(keysOf("use"));
  const uint8_t clean[8] = {'W', 'E', 'B', 0, 0, 0, 0, 0};
  // Length 3 ends the text after the b, yet the five bytes behind it differ from those in clean.
  // The raw fields are unequal while the group key must be equal.
  const uint8_t junk[8] = {'w', 'e', 'b', 'X', 'Y', 0x81, '1', '2'};
  const uint8_t padded[8] = {'W', 'e', 'B', ' ', ' ', ' ', ' ', ' '};
  // The first round meets each spelling as new and the later ones meet it again, so a spelling's
  // first and repeated entries must land in the same group: 3 spellings times 100 rounds make 300
  // entries of one second.
  for (int i = 0; i < 100; ++i) {
    table.add(clean, 8, clean, 3, 2026, 1, 1, 1);
    table.add(junk, 8, junk, 3, 2026, 1, 1, 1);
    table.add(padded, 8, padded, 8, 2026, 1, 1, 1);
  }
  const auto groups = table.sortedGroups();
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groupKeyText(groups[0].key, SummaryKey::use), "WEB");
  EXPECT_EQ(groups[0].entries, 300);
  EXPECT_EQ(groups[0].seconds, 300);
}

TEST(SummaryTest, DatesInTimeOrderAtEachPrecision) {
  const struct {
    const char* keys;
    SummaryKey key;
    std::vector<std::string> texts;
  } cases[] = {
      {"day", SummaryKey::day, {"2025-12-31", "2026-01-01", "2026-01-02", "2026-02-01"}},
      {"month", SummaryKey::month, {"2025-12", "2026-01", "2026-02"}},
      {"year", SummaryKey::year, {"2025", "2026"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    SummaryTable table(keysOf(c.keys));
    // Out of time order and with January 1 twice, so five entries make four days, three months or
    // two years. The sum of entries checked below shows that merging loses none.
    for (uint32_t date : {20260201u, 20260101u, 20251231u, 20260102u, 20260101u})
      add(table, "A", "B", date, 3600);
    const auto groups = table.sortedGroups();
    ASSERT_EQ(groups.size(), c.texts.size());
    int64_t entries = 0;
    for (size_t i = 0; i < groups.size(); ++i) {
      EXPECT_EQ(groupKeyText(groups[i].key, c.key), c.texts[i]);
      entries += groups[i].entries;
    }
    EXPECT_EQ(entries, 5);
  }
}

TEST(SummaryTest, SeveralKeysSortInTheOrderGiven) {
  const auto texts = [](const char* keys) {
    const SummaryKeys k = keysOf(keys);
    SummaryTable table(k);
    add(table, "BOB", "GAMES", 20261201, 1);
    add(table, "ANN", "GAMES", 20261130, 1);
    add(table, "BOB", "BUDGET", 20261130, 1);
    add(table, "ANN", "BUDGET", 20261201, 1);
    // Joins the ANN BUDGET entry of the day before when the keys hold no day, giving the count of
    // 2; with the day as a key it forms a group of its own.
    add(table, "ann", "budget", 20261202, 1);
    std::string all;
    for (const SummaryGroup& g : table.sortedGroups()) {
      for (int i = 0; i < k.count; ++i) all += groupKeyText(g.key, k.list[i]) + " ";
      all += std::to_string(g.entries) + ";";
    }
    return all;
  };
  EXPECT_EQ(texts("name,use"), "ANN BUDGET 2;ANN GAMES 1;BOB BUDGET 1;BOB GAMES 1;");
  EXPECT_EQ(texts("use,name"), "BUDGET ANN 2;BUDGET BOB 1;GAMES ANN 1;GAMES BOB 1;");
  EXPECT_EQ(texts("month,use"),
            "2026-11 BUDGET 1;2026-11 GAMES 1;2026-12 BUDGET 2;2026-12 GAMES 1;");
  EXPECT_EQ(texts("use,day"),
            "BUDGET 2026-11-30 1;BUDGET 2026-12-01 1;BUDGET 2026-12-02 1;GAMES 2026-11-30 1;"
            "GAMES 2026-12-01 1;");
}

// More spellings than the table remembers at once, in turns, so that they
// push each other out.
TEST(SummaryTest, ManyGroupsSurviveTheTableGrowing) {
  SummaryTable table(keysOf("name,day"));
  char name[9];
  for (int round = 0; round < 3; ++round)
    for (int i = 0; i < 20000; ++i) {
      // Zero padding makes the order of the characters the order of the numbers, so after sorting,
      // group i is the name made from i.
      std::snprintf(name, sizeof name, "N%05d", i);
      // The day depends on i alone, so a name returns with the same date in every round and stays
      // one group; i % 28 keeps it within 1 to 28 January. Three rounds of i seconds give 3
      // entries and 3 * i seconds.
      add(table, name, "", 20260101 + static_cast<uint32_t>(i % 28), i);
    }
  const auto groups = table.sortedGroups();
  ASSERT_EQ(groups.size(), 20000u);
  for (int i = 0; i < 20000; ++i) {
    std::snprintf(name, sizeof name, "N%05d", i);
    ASSERT_EQ(groupKeyText(groups[i].key, SummaryKey::name), name);
    ASSERT_EQ(groups[i].entries, 3);
    ASSERT_EQ(groups[i].seconds, 3 * i);
  }
}

SummaryResult billFixture() {
  SummaryTable table(keysOf("use,name"));
  add(table, "Ann     ", "BUDGET  ", 20261103, 2 * 3600 + 30 * 60);  // 2:30:00
  add(table, "Bob     ", "BUDGET  ", 20261104, 45 * 60);
  add(table, "ann     ", "BUDGET  ", 20261120, 9);
  add(table, "Ann     ", "Games   ", 20261121, -10);      // no time
  add(table, "M\x81ller  ", "BUDGET  ", 20261125, 3600);  // u umlaut
  add(table, "M\x9Aller  ", "BUDGET  ", 20261126, 60);    // U umlaut: the same group
  // Ten hours stand for the whole log, more than the 4:16:09 entered here, so the shares add up to
  // 42.6917 and not to 100.
  return finishSummary(table, 10 * 3600);
}

TEST(SummaryTest, TextTableAlignedWithATotalsRow) {
  std::string out;
  writeSummaryText(out, billFixture(), true);
  // The umlaut takes two bytes in UTF-8 but one column on the screen, so its row lines up only if
  // padding counts characters, not bytes.
  EXPECT_EQ(out,
            "USE     NAME    ENTRIES     TIME  HOURS  % OF ALL\n"
            "BUDGET  ANN           2  2:30:09   2.50   25.0250\n"
            "BUDGET  BOB           1  0:45:00   0.75    7.5000\n"
            "BUDGET  M\u00DCLLER        2  1:01:00   1.02   10.1667\n"
            "GAMES   ANN           1  0:00:00   0.00    0.0000\n"
            "TOTAL                 6  4:16:09   4.27   42.6917\n");
  out.clear();
  writeSummaryText(out, billFixture(), false);
  EXPECT_NE(out.find("BUDGET  MULLER        2"), std::string::npos) << out;
}

TEST(SummaryTest, CsvTableHasNoTotalsRow) {
  std::string out;
  writeSummaryCsv(out, billFixture());
  // Comparing the whole string also proves that nothing follows the last group. Lines end in
  // carriage return and line feed here, unlike the text table's plain line feed.
  EXPECT_EQ(out,
            "use,name,entries,time,hours,share_percent\r\n"
            "BUDGET,ANN,2,2:30:09,2.50,25.0250\r\n"
            "BUDGET,BOB,1,0:45:00,0.75,7.5000\r\n"
            "BUDGET,M\u00DCLLER,2,1:01:00,1.02,10.1667\r\n"
            "GAMES,ANN,1,0:00:00,0.00,0.0000\r\n");
}

TEST(SummaryTest, GroupNamesMeetInAnyCaseOfTheCodePage) {
  // josé, JOSÉ and José; café and CAFÉ; a formula-like use is guarded in the CSV.
  SummaryTable table(keysOf("name,use"));
  add(table, "jos\x82    ", "caf\x82   ", 20261103, 60);
  add(table, "JOS\x90    ", "CAF\x90   ", 20261104, 60);
  add(table, "Jos\x82    ", "Caf\x90   ", 20261105, 60);
  add(table, "jos\x82    ", "=1+2    ", 20261106, 60);
  // With an hour as all logged time, one entry of 60 s is 1.6667 percent and the three merged ones
  // are 5.0000.
  const SummaryResult r = finishSummary(table, 3600);
  ASSERT_EQ(r.groups.size(), 2u);
  EXPECT_EQ(groupKeyText(r.groups[0].key, SummaryKey::name), "JOS\x90");
  std::string out;
  writeSummaryCsv(out, r);
  // The equals sign sorts before the letter C, so the formula-like use comes first. The apostrophe
  // in front of it belongs to the CSV output.
  EXPECT_EQ(out,
            "name,use,entries,time,hours,share_percent\r\n"
            "JOS\u00C9,'=1+2,1,0:01:00,0.02,1.6667\r\n"
            "JOS\u00C9,CAF\u00C9,3,0:03:00,0.05,5.0000\r\n");
}

TEST(SummaryTest, EmptySelectionStillHasItsTextTotals) {
  SummaryTable table(keysOf("month"));
  std::string text, csv;
  writeSummaryText(text, finishSummary(table, 0), true);
  writeSummaryCsv(csv, finishSummary(table, 0));
  EXPECT_EQ(text,
            "MONTH  ENTRIES     TIME  HOURS  % OF ALL\nTOTAL        0  0:00:00   0.00    0.0000\n");
  EXPECT_EQ(csv, "month,entries,time,hours,share_percent\r\n");
}

using logs::test_records::Entry;

// November's bill from a real log: the entry that runs past midnight at the
// month's end belongs to November, where it began.
const std::vector<Entry> kNovember = {
    // name, use, comment, on d m y h m s, off d m y h m s
    {"ANN", "BUDGET", "", 3, 11, 2026, 9, 0, 0, 3, 11, 2026, 11, 30, 0},     // 2:30:00
    {"Bob", "BUDGET", "", 4, 11, 2026, 14, 0, 0, 4, 11, 2026, 14, 45, 0},    // 0:45:00
    {"ann", "Games", "", 5, 11, 2026, 12, 0, 0, 5, 11, 2026, 11, 0, 0},      // no time
    {"Ann", "budget", "", 30, 11, 2026, 23, 0, 0, 1, 12, 2026, 1, 0, 0},     // 2:00:00
    {"ANN", "BUDGET", "", 1, 12, 2026, 9, 0, 0, 1, 12, 2026, 10, 0, 0},      // December
    {"CAROL", "BUDGET", "", 31, 10, 2026, 9, 0, 0, 31, 10, 2026, 9, 15, 0},  // October
};

class SummaryScanTest : public platform::test_support::TempDirectoryTest {
 protected:
  void SetUp() override { makeBase("tallix-summary"); }

  // Writes kNovember to a log file, scans it with the given selection and returns the finished
  // summary. A second call in the same test overwrites the file with the same bytes.
  SummaryResult summarise(const char* keys, logs::Selection settings) {
    const std::string path = base + "/nov.prm";
    const std::vector<uint8_t> bytes = logs::test_records::logOf(kNovember);
    // The stream is a temporary, destroyed at the end of this statement; that flushes and closes
    // the file before the reader opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    logs::RecordSource source;
    platform::RecordReader reader;
    EXPECT_EQ(reader.openHost(path, records::kLogRecordSize), 0);
    source.logs.push_back(std::move(reader));
    SummaryTable table(keysOf(keys));
    logs::ScanSink sink = summarySink(table);
    logs::ScanTotals totals;
    EXPECT_EQ(logs::runScan(settings, source, sink, totals), 0);
    // allTime comes from the scan's totals and covers the records outside the selection too, which
    // is why a month's shares need not reach 100.
    return finishSummary(table, totals.allTime);
  }
  // Both ends of the range count: the entry of 30 November is expected in this selection, and the
  // one of 1 December in a range that starts that day.
  static logs::Selection november() {
    logs::Selection s = logs::defaultSelection(2026);
    s.startDate = 20261101;
    s.stopDate = 20261130;
    return s;
  }
};

TEST_F(SummaryScanTest, AMonthsBillByTheLogOnDate) {
  std::string out;
  writeSummaryText(out, summarise("use,name", november()), true);
  // All logged time: 2:30 + 0:45 + 2:00 + 1:00 + 0:15 = 6:30:00.
  EXPECT_EQ(out,
            "USE     NAME  ENTRIES     TIME  HOURS  % OF ALL\n"
            "BUDGET  ANN         2  4:30:00   4.50   69.2308\n"
            "BUDGET  BOB         1  0:45:00   0.75   11.5385\n"
            "GAMES   ANN         1  0:00:00   0.00    0.0000\n"
            "TOTAL               4  5:15:00   5.25   80.7692\n");

  // The entry from 23:00 on 30 November to 1:00 must leave nothing here: one entry and 3600 s are
  // the 9 to 10 o'clock one alone.
  logs::Selection december = november();
  december.startDate = 20261201;
  december.stopDate = 20261231;
  const SummaryResult dec = summarise("month", december);
  ASSERT_EQ(dec.groups.size(), 1u);
  EXPECT_EQ(groupKeyText(dec.groups[0].key, SummaryKey::month), "2026-12");
  EXPECT_EQ(dec.entries, 1);
  EXPECT_EQ(dec.seconds, 3600);
}

TEST_F(SummaryScanTest, TheSearchSelectsAsInAReport) {
  logs::Selection s = november();
  s.searchOption = 2;  // uses only
  // Lower case on purpose: it has to find BUDGET and budget alike and drop the Games entry. The
  // shares are still of all 6:30:00, so 2:30:00 gives 38.4615.
  s.searchUses[0] = "budget";
  const SummaryResult r = summarise("name,day", s);
  std::string out;
  writeSummaryCsv(out, r);
  EXPECT_EQ(out,
            "name,day,entries,time,hours,share_percent\r\n"
            "ANN,2026-11-03,1,2:30:00,2.50,38.4615\r\n"
            "ANN,2026-11-30,1,2:00:00,2.00,30.7692\r\n"
            "BOB,2026-11-04,1,0:45:00,0.75,11.5385\r\n");
}

}  // namespace
}  // namespace billing
