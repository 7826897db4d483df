// The scan on several threads against the scan in one thread, the
// reference: over random logs, every search option and every output, the
// bytes must be the same. Also run under ThreadSanitizer by the test command.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "billing/rates.h"
#include "billing/summary.h"
#include "logs/scan.h"
#include "platform/test_directory.h"
#include "platform/test_watchdog.h"
#include "platform/worker_threads.h"
#include "reports/csv_report.h"
#include "reports/report.h"

namespace billing {
namespace {

// Takes a channel's bytes into a std::string. It returns 0, no error, so a difference between two
// outputs can only come from the bytes handed on.
int intoString(void* text, const char* bytes, size_t count) {
  static_cast<std::string*>(text)->append(bytes, count);
  return 0;
}

// What every output gives for one scan.
struct Outputs {
  // All outputs are kept as whole texts, so that two scans can be compared byte by byte after both
  // have ended.
  std::string shortReport, printerReport, longReport, difTemp, csv, summaryText, summaryCsv;
  uint64_t difCount = 0;
  logs::ScanTotals totals, summaryTotals;
};

// Compares these four sums; a field added to ScanTotals has to be added here too, or a difference
// in it goes unnoticed.
bool operator==(const logs::ScanTotals& a, const logs::ScanTotals& b) {
  return a.allTime == b.allTime && a.matchedTime == b.matchedTime && a.records == b.records &&
         a.selected == b.selected;
}

class ScanPipelineTest : public platform::test_support::TempDirectoryTest {
 protected:
  platform::test_support::Watchdog watchdog;  // a deadlock fails the test in seconds
  void SetUp() override { makeBase("tallix-pipeline"); }

  // Opens the logs in the order of the paths, which is the order their records are read in. The
  // readers are moved into the source, which then owns them.
  static logs::RecordSource open(const std::vector<std::string>& paths) {
    logs::RecordSource source;
    for (const std::string& p : paths) {
      platform::RecordReader r;
      EXPECT_EQ(r.openHost(p, records::kLogRecordSize), 0) << p;
      source.logs.push_back(std::move(r));
    }
    return source;
  }

  // plan.threads 0: the reference, runScan and the sinks of one record.
  static Outputs outputs(const logs::Selection& s, const std::vector<std::string>& paths,
                         const logs::ScanPlan& plan, const SummaryKeys& keys, const Rates* rates) {
    Outputs out;
    // The two ways differ only in the sink and in the function that runs the scan; the channel,
    // the writer and the total line are the same for both.
    const bool reference = plan.threads == 0;
    struct Layout {
      reports::OutputType type;
      bool printer;
      std::string* text;
    };
    const Layout layouts[] = {{reports::OutputType::shortReport, false, &out.shortReport},
                              {reports::OutputType::shortReport, true, &out.printerReport},
                              {reports::OutputType::longReport, false, &out.longReport},
                              {reports::OutputType::dif, false, &out.difTemp}};
    for (const Layout& l : layouts) {
      // Each scan gets a source of its own, opened anew, so that none depends on where an earlier
      // one stopped reading.
      logs::RecordSource source = open(paths);
      // A small buffer, so that the channel hands on many pieces.
      reports::ReportChannel channel(intoString, l.text, 4096);
      reports::ReportWriter writer{&channel, l.type, l.printer, 0};
      logs::ScanTotals totals;
      if (reference) {
        logs::ScanSink sink = reports::reportSink(writer);
        EXPECT_EQ(logs::runScan(s, source, sink, totals), 0);
      } else {
        logs::BlockSink sink = reports::reportBlockSink(writer);
        EXPECT_EQ(logs::runBlockScan(s, source, plan, sink, totals), 0);
      }
      // The TOTAL line goes through the same channel, so the totals of each layout are part of the
      // compared bytes as well.
      EXPECT_EQ(reports::writeTotalLine(channel, totals), 0);
      // The channel may still hold bytes that have not reached the string; without the flush the
      // end of the output would be missing.
      EXPECT_EQ(channel.flush(), 0);
      if (l.type == reports::OutputType::dif) out.difCount = writer.difRecordCount;
      // Each layout overwrites the totals, so those of the last one, dif, are compared as numbers.
      out.totals = totals;
    }
    {
      logs::RecordSource source = open(paths);
      reports::ReportChannel channel(intoString, &out.csv, 4096);
      logs::ScanTotals totals;
      if (reference) {
        logs::ScanSink sink;
        sink.context = &channel;
        // The row is written straight into the room the channel gives, and done() takes over what
        // putCsvReportRow returns; its result becomes the sink's, so that an error in the channel
        // reaches runScan.
        sink.entry = [](void* c, logs::RecordView r, int64_t seconds) {
          auto& ch = *static_cast<reports::ReportChannel*>(c);
          return ch.done(reports::putCsvReportRow(ch.room(), r, seconds));
        };
        EXPECT_EQ(logs::runScan(s, source, sink, totals), 0);
      } else {
        logs::BlockSink sink;
        // Uses nothing but its arguments, so that several workers can run it at the same time. The
        // channel is known only to write, which gets finished blocks.
        sink.format = [](const void*, char* at, logs::RecordView r, int64_t seconds) {
          return reports::putCsvReportRow(at, r, seconds);
        };
        sink.context = &channel;
        sink.write = [](void* c, const logs::ScanBlock& b) {
          return static_cast<reports::ReportChannel*>(c)->writeBlock(b.bytes, b.size);
        };
        EXPECT_EQ(logs::runBlockScan(s, source, plan, sink, totals), 0);
      }
      EXPECT_EQ(channel.flush(), 0);
    }
    {
      logs::RecordSource source = open(paths);
      SummaryTable table(keys);
      // The rates have to be set before the scan, since an entry is billed as it is added;
      // runSummaryScan also reads them from this table for its other workers.
      if (rates != nullptr) table.price(*rates);
      if (reference) {
        logs::ScanSink sink = summarySink(table);
        EXPECT_EQ(logs::runScan(s, source, sink, out.summaryTotals), 0);
      } else {
        EXPECT_EQ(runSummaryScan(s, source, plan, table, out.summaryTotals), 0);
      }
      // The summary's shares are parts of the time of all entries, which is known only when the
      // scan has ended.
      const SummaryResult result = finishSummary(table, out.summaryTotals.allTime);
      writeSummaryText(out.summaryText, result, true);
      writeSummaryCsv(out.summaryCsv, result);
    }
    return out;
  }

  // Compares output by output, so that a failure names the one that differs, and what says under
  // which option and plan.
  static void expectSame(const Outputs& a, const Outputs& b, const std::string& what) {
    EXPECT_EQ(a.shortReport, b.shortReport) << what;
    EXPECT_EQ(a.printerReport, b.printerReport) << what;
    EXPECT_EQ(a.longReport, b.longReport) << what;
    EXPECT_EQ(a.difTemp, b.difTemp) << what;
    EXPECT_EQ(a.difCount, b.difCount) << what;
    EXPECT_EQ(a.csv, b.csv) << what;
    EXPECT_EQ(a.summaryText, b.summaryText) << what;
    EXPECT_EQ(a.summaryCsv, b.summaryCsv) << what;
    EXPECT_TRUE(a.totals == b.totals) << what;
    EXPECT_TRUE(a.summaryTotals == b.summaryTotals) << what;
  }
};

// Records of a few names and uses in two years, in any case, some with
// bytes above 127, control bytes or lengths past their capacity, stamps
// over days and months and some that are no date.
std::vector<uint8_t> randomLog(std::mt19937& random, size_t count, size_t tail) {
  // The same words in several cases, one with a byte above 127 and one with a control byte, so
  // that grouping and searching have to fold case and cope with odd bytes.
  const char* kWords[] = {"ann", "BOB", "Jo", "major", "\x84mil", "budget", "GAMES", "tax\x01"};
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < count; ++i) {
    records::LogRecordBytes b{};
    // Writes a length byte at the offset and the characters after it. About one length in 16 is 3
    // past the capacity, 11 for a field of 8, which a reader has to cut. The space after the word
    // is filled with NULs and blanks at random, so equal texts often differ in their raw bytes.
    auto field = [&](size_t at, size_t capacity) {
      const std::string w = kWords[random() % std::size(kWords)];
      const size_t n = std::min(w.size(), capacity);
      b[at] = static_cast<uint8_t>(random() % 16 == 0 ? capacity + 3 : n);
      for (size_t k = 0; k < capacity; ++k)
        b[at + 1 + k] = static_cast<uint8_t>(k < n ? w[k] : random() % 3 == 0 ? 0 : ' ');
    };
    field(0, 8);
    field(23, 8);
    field(32, 40);
    // Any day up to 31 goes with any month, which gives dates that do not exist, such as 31
    // February.
    const int day = 1 + static_cast<int>(random() % 31),
              month = 1 + static_cast<int>(random() % 12);
    const int year = random() % 2 ? 2025 : 2026;
    // A stamp is day, month, the year's low byte, its high byte, hour, minute and second: 2026 is
    // EA 07. A second may come out as 60, which is out of range for a clock.
    const uint8_t on[7] = {static_cast<uint8_t>(day),           static_cast<uint8_t>(month),
                           static_cast<uint8_t>(year & 0xFF),   static_cast<uint8_t>(year >> 8),
                           static_cast<uint8_t>(random() % 24), static_cast<uint8_t>(random() % 60),
                           static_cast<uint8_t>(random() % 61)};
    std::copy(on, on + 7, b.begin() + 9);
    // The second stamp starts as a copy of the first, so most entries last less than a day. One in
    // five then gets another day and one in nine another month, and the hour and minute are drawn
    // anew, so it may also lie before the first.
    std::copy(on, on + 7, b.begin() + 16);
    if (random() % 5 == 0) b[16] = static_cast<uint8_t>(1 + random() % 31);
    if (random() % 9 == 0) b[17] = static_cast<uint8_t>(1 + random() % 12);
    b[20] = static_cast<uint8_t>(random() % 24);
    b[21] = static_cast<uint8_t>(random() % 60);
    bytes.insert(bytes.end(), b.begin(), b.end());
  }
  // Random bytes after the last whole record; a tail shorter than 73 bytes must not be read as a
  // record.
  for (size_t i = 0; i < tail; ++i) bytes.push_back(static_cast<uint8_t>(random()));
  return bytes;
}

TEST_F(ScanPipelineTest, EveryOutputIsTheReferencesOverRandomLogsAndEveryOption) {
  // A fixed seed, so that each run draws the same logs and searches and a failure can be repeated.
  std::mt19937 random(20261220);
  // Three logs read as one: block ends inside and at the end of each, a
  // log shorter than a block, a tail shorter than a record.
  const std::vector<std::string> logs = {writeFile("a.prm", randomLog(random, 1337, 0)),
                                         writeFile("b.prm", randomLog(random, 40, 50)),
                                         writeFile("c.prm", randomLog(random, 900, 1))};
  const char* kKeys[] = {"name", "use,name", "month,use", "day,name,use", "year"};
  const char* kWords[] = {"", "a", "jo", "BOB", "\x84", "budget", "games", "None", "x"};
  Rates rates;
  std::string problem;
  ASSERT_TRUE(
      parseRates("currency EUR\nincrement 15\nminimum 30\nrate budget * 80.50\n"
                 "rate GAMES bob 12\nrate * ann 40\n",
                 "LOGS.RAT", rates, problem))
      << problem;
  int selecting = 0;
  // Each search option runs once, with its own words, dates and keys. The number of the option
  // also picks the summary keys and whether the summary is billed.
  for (int option = 0; option < logs::kOptionCount; ++option) {
    logs::Selection s = logs::defaultSelection(2026);
    s.searchOption = static_cast<int16_t>(option);
    // About half of the search words are replaced; the others keep what defaultSelection gave
    // them.
    for (std::string& n : s.searchNames)
      if (random() % 2) n = kWords[random() % std::size(kWords)];
    for (std::string& u : s.searchUses)
      if (random() % 2) u = kWords[random() % std::size(kWords)];
    if (random() % 2) s.searchComment = kWords[random() % std::size(kWords)];
    // The narrow dates, 1 March 2025 to 15 June 2026, cut into the two years the logs cover; the
    // wide ones take in both years whole.
    s.startDate = random() % 2 ? 19800101 : 20250301;
    s.stopDate = random() % 2 ? 20261231 : 20260615;
    SummaryKeys keys;
    std::string error;
    ASSERT_TRUE(parseSummaryKeys(kKeys[option % std::size(kKeys)], keys, error));
    // Every other summary billed: amounts, billed time, unpriced entries.
    const Rates* priced = option % 2 ? &rates : nullptr;
    // A plan of 0 threads makes outputs() take the scan in one thread.
    const Outputs reference = outputs(s, logs, logs::ScanPlan{0, 0, 0, 0}, keys, priced);
    if (reference.totals.selected > 0 && reference.summaryTotals.selected > 0) ++selecting;
    // One thread, several, more workers than blocks held; blocks of one
    // group and of several; a ring of the blocks' totals larger than the
    // blocks held and one as small.
    const logs::ScanPlan kPlans[] = {
        {1, 100, 1, 1024}, {4, 25, 3, 4}, {3, 250, 6, 1024}, {8, 75, 2, 2}};
    for (const logs::ScanPlan& plan : kPlans)
      expectSame(reference, outputs(s, logs, plan, keys, priced),
                 "option " + std::to_string(option) + ", " + std::to_string(plan.threads) +
                     " threads, blocks of " + std::to_string(plan.blockRecords));
  }
  // The cases select something, or the bytes compared would be TOTAL lines.
  EXPECT_GE(selecting, 10);
}

// A log cut shorter after it was opened (by a program other than the
// suite's): the same records as in one thread, what is gone no record.
TEST_F(ScanPipelineTest, ALogCutAfterItsOpeningGivesTheReferencesBytes) {
  std::mt19937 random(7);
  const std::vector<uint8_t> first = randomLog(random, 1000, 0);
  const std::string b = writeFile("b.prm", randomLog(random, 300, 0));
  const logs::Selection s = logs::defaultSelection(2026);
  // Cut to nothing, to 330 records and 20 bytes of the next, and to exactly 500. With blocks of
  // 100 the second cut falls inside a block and the third at the end of one.
  for (const off_t cut : {off_t{0}, off_t{73 * 330 + 20}, off_t{73 * 500}}) {
    std::string bytes[2];
    logs::ScanTotals totals[2];
    for (int pipeline = 0; pipeline < 2; ++pipeline) {
      // Written again for each scan, as the one before has cut it.
      const std::string a = writeFile("a.prm", first);
      logs::RecordSource source = open({a, b});
      // The cut has to come after open(): the readers then hold a file that was longer when they
      // opened it.
      ASSERT_EQ(::truncate(a.c_str(), cut), 0);
      reports::ReportChannel channel(intoString, &bytes[pipeline], 4096);
      reports::ReportWriter writer{&channel, reports::OutputType::shortReport, false, 0};
      if (pipeline) {
        logs::BlockSink sink = reports::reportBlockSink(writer);
        EXPECT_EQ(
            logs::runBlockScan(s, source, logs::ScanPlan{4, 100, 4, 6}, sink, totals[pipeline]), 0);
      } else {
        logs::ScanSink sink = reports::reportSink(writer);
        EXPECT_EQ(logs::runScan(s, source, sink, totals[pipeline]), 0);
      }
      EXPECT_EQ(channel.flush(), 0);
    }
    EXPECT_EQ(bytes[0], bytes[1]) << "cut at " << cut;
    EXPECT_TRUE(totals[0] == totals[1]) << "cut at " << cut;
    // The whole records left of the first log and the 300 of the second: 300, 630 and 800 for the
    // three cuts. The 20 odd bytes vanish in the division.
    EXPECT_EQ(totals[1].records, static_cast<uint64_t>(cut / 73 + 300)) << "cut at " << cut;
  }
}

TEST_F(ScanPipelineTest, OneWorkerForASmallLogAtMostSixteenForALargeOne) {
  const std::string small = writeFile("small.prm", std::vector<uint8_t>(73 * 14000));
  EXPECT_EQ(logs::planScan(open({small})).threads, 1);
  const std::string large = writeFile("large.prm", {});
  // Makes the file longer without writing to it; the added bytes read as zeros.
  ASSERT_EQ(::truncate(large.c_str(), 73 * 20000), 0);
  const logs::ScanPlan plan = logs::planScan(open({large}));
  // As many workers as there are processors, up to 16: 4 on a machine with 4, 16 on one with 64.
  EXPECT_EQ(plan.threads, std::min(16, platform::usableProcessors()));
  // With fewer blocks held than workers, some workers would have to wait for a block.
  EXPECT_GE(plan.inFlight, plan.threads);
  EXPECT_EQ(plan.blockRecords % logs::kRecordsPerGroup, 0u);
}

}  // namespace
}  // namespace billing
