/*
 * Checks the DIF export byte for byte, from the groups of the temporary file to the finished
 * table. The conversion tests write a temporary file, run convertTempToDif over it and compare
 * what a channel into a string received. The last fixture takes that converter as its reference: a
 * selection goes through runReport and convertTempToDif, then through writeDifReport, and both
 * tables must be equal. A change to the layout therefore has to be made on both paths.
 */
#include "reports/dif.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <random>
#include <thread>

#include "logs/test_records.h"
#include "platform/test_support.h"
#include "reports/report.h"

namespace reports {
namespace {

using logs::test_records::Entry;

// Encodes the entry to the bytes of a log record first. The view points into b, which has to live
// until the group is written.
std::string groupOf(const Entry& e) {
  const records::LogRecordBytes b = records::encodeLogRecord(logs::test_records::recordOf(e));
  const logs::RecordView v{b.data()};
  char text[ReportChannel::kLongestPiece];
  return std::string(text, writeTempRecord(text, v, logs::elapsedSeconds(v)));
}

TEST(DifTempFile, EightLinesPerGroup) {
  // From 9:00:00 on 5 May to 11:02:03 on 9 May are 4 days, 2 hours, 2 minutes and 3 seconds; the
  // days go into the hours, 96 + 2 = 98.
  EXPECT_EQ(groupOf({"JOHN", "BUDGET", "late", 5, 5, 1990, 9, 0, 0, 9, 5, 1990, 11, 2, 3}),
            "JOHN    \r\nBUDGET  \r\n05 May 90 \r\nTOTAL\r\n98\r\n 2\r\n 3\r\nlate\r\n");
  // A line end inside a text is a blank; the year's last two digits.
  EXPECT_EQ(groupOf({"A\rB", "U", "one\r\ntwo", 1, 1, 2026, 0, 0, 0, 6, 1, 2026, 0, 0, 9}),
            "A B     \r\nU       \r\n01 Jan 26 \r\nTOTAL\r\n120\r\n 0\r\n 9\r\none  two\r\n");
}

TEST(DifNames, TheExtensionIsReplaced) {
  const std::pair<const char*, DifNames> kCases[] = {
      {"REPORT", {"REPORT.tmp", "REPORT.DIF"}},
      {"REPORT.TXT", {"REPORT.tmp", "REPORT.DIF"}},
      {"C:\\A.B\\REPORT", {"C:\\A.B\\REPORT.tmp", "C:\\A.B\\REPORT.DIF"}},
      {"logs", {"logs.tmp", "logs.DIF"}},
  };
  for (const auto& [typed, names] : kCases) {
    EXPECT_EQ(difNames(typed).temp, names.temp) << typed;
    EXPECT_EQ(difNames(typed).dif, names.dif) << typed;
  }
}

TEST(DifString, QuotesAsTheyStandInEachEncoding) {
  struct Case {
    const char* cp437;
    DifEncoding encoding;
    const char* written;
    uint64_t replaced;
  };
  // A quote inside is not doubled, so a lone quote comes out as three in a row: the opening one,
  // itself and the closing one. Under cp437 the bytes pass unchanged, so nothing counts as
  // replaced there.
  const Case kCases[] = {
      {"say \"hi\", then go", DifEncoding::cp437, "\"say \"hi\", then go\"", 0},
      {"\"quoted\"", DifEncoding::cp437, "\"\"quoted\"\"", 0},
      {"\"", DifEncoding::cp437, "\"\"\"", 0},
      {"", DifEncoding::cp437, "\"\"", 0},
      {"M\x81ller \xDA", DifEncoding::cp437, "\"M\x81ller \xDA\"", 0},
      // u umlaut, e acute, A umlaut and the sharp s are Latin-1; a box corner
      // and a block are not.
      {"M\x81ller \x82\x8E\xE1", DifEncoding::latin1, "\"M\xFCller \xE9\xC4\xDF\"", 0},
      {"\xDA-\xDB\"", DifEncoding::latin1, "\"?-?\"\"", 2},
      {"M\x81ller \xDA\"", DifEncoding::utf8, "\"M\u00FCller \u250C\"\"", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.written);
    DifText text;
    text.encoding = c.encoding;
    EXPECT_EQ(difString(c.cp437, text), c.written);
    EXPECT_EQ(text.replaced, c.replaced);
  }
  DifEncoding e = DifEncoding::utf8;
  EXPECT_TRUE(parseDifEncoding("latin1", e));
  EXPECT_EQ(e, DifEncoding::latin1);
  EXPECT_FALSE(parseDifEncoding("UTF-8", e));
  EXPECT_STREQ(difEncodingName(DifEncoding::utf8), "utf8");
}

class DifConversion : public platform::test_support::TempDirectoryTest {
 protected:
  void SetUp() override { makeBase("tallix-dif"); }
  // Returns the table for a temporary file of the given text. The unnamed stream closes the file
  // at the end of its statement, before the reader opens it. The channel's destructor flushes
  // nothing, so out is whole only if convertTempToDif flushes before it returns.
  std::string convert(const std::string& tempText, uint64_t tuples, DifText* text = nullptr) {
    const std::string path = base + "/REPORT.tmp";
    std::ofstream(path, std::ios::binary) << tempText;
    platform::RecordReader temp;
    EXPECT_EQ(temp.openHost(path, 1), 0);
    std::string out;
    ReportChannel channel(
        [](void* context, const char* bytes, size_t count) {
          static_cast<std::string*>(context)->append(bytes, count);
          return 0;
        },
        &out);
    EXPECT_EQ(convertTempToDif(temp, tuples, channel, nullptr, text), 0);
    return out;
  }
};

// The header and title row for two rows of seven values; a group has eight lines, but its TOTAL
// line gives no column. Tests with another number of rows replace the first 0,2, which is the
// count under TUPLES.
constexpr const char* kHeader =
    "TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0,7\r\n\"\"\r\nTUPLES\r\n0,2\r\n\"\"\r\nDATA\r\n0,"
    "0\r\n\"\"\r\n"
    "-1,0\r\nBOT\r\n1,0\r\n\"Name\"\r\n1,0\r\n\"Use\"\r\n1,0\r\n\"Date\"\r\n"
    "1,0\r\n\"   Hr\"\r\n1,0\r\n\"   Mi\"\r\n1,0\r\n\"   Se\"\r\n1,0\r\n\"  Comment\"\r\n";

TEST_F(DifConversion, RowsOfTheGroupsAndTheTotalLineIsNoRow) {
  const std::string temp =
      groupOf({"JOHN", "BUDGET", "say \"hi\"", 5, 5, 1990, 9, 0, 0, 9, 5, 1990, 11, 2, 3}) +
      groupOf({"ANN", "GAMES", "", 5, 5, 1990, 9, 0, 0, 5, 5, 1990, 9, 0, 1}) +
      "TOTAL:  Hours: 98  Minutes: 2  Seconds: 4  100.0000  % of computer usage\r\n";
  // The padding of a name stays inside the quotes, while a number loses its blank: " 2" becomes
  // 0,2. An empty comment still gives a value, or the row would be one short.
  EXPECT_EQ(
      convert(temp, 2),
      std::string(kHeader) +
          "-1,0\r\nBOT\r\n1,0\r\n\"JOHN    \"\r\n1,0\r\n\"BUDGET  \"\r\n1,0\r\n\"05 May 90 \"\r\n"
          "0,98\r\nV\r\n0,2\r\nV\r\n0,3\r\nV\r\n1,0\r\n\"say \"hi\"\"\r\n"
          "-1,0\r\nBOT\r\n1,0\r\n\"ANN     \"\r\n1,0\r\n\"GAMES   \"\r\n1,0\r\n\"05 May 90 \"\r\n"
          "0,0\r\nV\r\n0,0\r\nV\r\n0,1\r\nV\r\n1,0\r\n\"\"\r\n"
          "-1,0\r\nEOD\r\n");
}

TEST_F(DifConversion, NoGroupGivesTheHeaderAndTheEndOnly) {
  const std::string empty = convert("TOTAL:  Hours: 0  Minutes: 0  Seconds: 0\r\n", 0);
  std::string header = kHeader;
  header.replace(header.find("0,2"), 3, "0,0");
  EXPECT_EQ(empty, header + "-1,0\r\nEOD\r\n");
  EXPECT_EQ(convert("", 0), header + "-1,0\r\nEOD\r\n");
}

TEST_F(DifConversion, WideNumbersAreReadBackWhole) {
  // 365 days to 1 January 1991 and 31 + 28 more to 1 March are 424, times 24 gives 10176 hours:
  // five digits in a line that is padded to two.
  const std::string temp =
      groupOf({"N", "U", "", 1, 1, 1990, 0, 0, 0, 1, 3, 1991, 0, 0, 0}) + "TOTAL:\r\n";
  EXPECT_NE(convert(temp, 1).find("0,10176\r\nV\r\n"), std::string::npos);  // 424 days
}

// The row a group of the temporary file gives, put together by hand.
std::string rowOf(const std::string& name, const std::string& use, const std::string& date,
                  int hours, int minutes, int seconds, const std::string& comment) {
  return "-1,0\r\nBOT\r\n1,0\r\n\"" + name + "\"\r\n1,0\r\n\"" + use + "\"\r\n1,0\r\n\"" + date +
         "\"\r\n0," + std::to_string(hours) + "\r\nV\r\n0," + std::to_string(minutes) +
         "\r\nV\r\n0," + std::to_string(seconds) + "\r\nV\r\n1,0\r\n\"" + comment + "\"\r\n";
}

TEST_F(DifConversion, GroupsAcrossTheBlocksOfALargeFile) {
  // About 3 MiB of groups of every comment length, read in parts of a
  // power of two, a MiB or less: the read that ends at 1 MiB ends between
  // the carriage return and the line feed of a comment, and a comment of
  // 1000 characters (cut to 255 in its row) runs across 2 MiB; the others
  // end wherever they fall.
  constexpr size_t kRead = 1 << 20;
  std::string temp, rows;
  uint64_t groups = 0;
  bool split = false, across = false;
  for (int i = 0; temp.size() < 3 * kRead; ++i, ++groups) {
    const auto head = [&](const std::string& name) {
      return name + "\r\nUSE\r\n05 May 90 \r\nTOTAL\r\n" + std::to_string(i % 200) + "\r\n" +
             std::to_string(i % 60) + "\r\n 7\r\n";
    };
    std::string name = "N" + std::to_string(i % 1000);
    size_t length = static_cast<size_t>(i % 41);
    // A usual group is under 100 bytes, so this fires before the first MiB is passed, with at most
    // 249 bytes left; the long name then stays below the 255 characters at which a row cuts a
    // text.
    if (!split && temp.size() + 250 > kRead) {
      // A long name puts this comment's carriage return last in the read.
      split = true;
      length = 10;
      // Name, the rest of the head and the 10 characters of comment fill the file to kRead - 1
      // bytes, so the carriage return is the last byte of the first MiB and the line feed opens
      // the next.
      name = std::string(kRead - 1 - temp.size() - head("").size() - length, 'L');
    }
    if (!across && temp.size() + 500 > 2 * kRead) {
      across = true;
      length = 1000;
    }
    std::string comment(length, static_cast<char>('a' + i % 26));
    for (size_t k = 0; length == 1000 && k < length; ++k)
      comment[k] = static_cast<char>('0' + k % 10);
    temp += head(name) + comment + "\r\n";
    rows += rowOf(name, "USE", "05 May 90 ", i % 200, i % 60, 7, comment.substr(0, 255));
  }
  // Guards the arithmetic above: without the line end at this place the test could pass and prove
  // less.
  ASSERT_EQ(temp.substr(kRead - 1, 2), "\r\n");
  temp += "TOTAL:  Hours: 1\r\n";
  std::string header = kHeader;
  header.replace(header.find("0,2"), 3, "0," + std::to_string(groups));
  // Compared by hand: a difference of two files this large is too slow to print.
  const std::string out = convert(temp, groups), expected = header + rows + "-1,0\r\nEOD\r\n";
  // With both ends given, mismatch stops at the end of the shorter string. An output that is only
  // the start of the expected one then gives at == out.size(), so the sizes are compared as well.
  const auto [differs, unused] =
      std::mismatch(out.begin(), out.end(), expected.begin(), expected.end());
  const size_t at = static_cast<size_t>(differs - out.begin());
  EXPECT_EQ(out.size(), expected.size());
  EXPECT_EQ(at, out.size()) << "first difference at " << at << ": "
                            << out.substr(at > 40 ? at - 40 : 0, 80);
}

TEST_F(DifConversion, LinesOfAForeignFile) {
  // Bare line feeds, a carriage return inside a line (a symbol once
  // converted, as on the screen), lines beyond 255 characters cut, a row
  // wider than the channel's piece.
  const std::string longText(300, '\xDB');
  const std::string temp =
      "A\rB\nU\r\n" + longText + "\nTOTAL\n1\n2\n3\n" + longText + "\r\n" + "TOTAL:\n";
  std::string block;
  // The cut counts characters of the log's text, not bytes written: 255 blocks of three UTF-8
  // bytes are 765 bytes.
  for (int i = 0; i < 255; ++i) block += "\u2588";
  DifText text;
  text.encoding = DifEncoding::utf8;
  const std::string out = convert(temp, 1, &text);
  EXPECT_NE(out.find(rowOf("A\u266AB", "U", block, 1, 2, 3, block)), std::string::npos) << out;
  EXPECT_EQ(text.replaced, 0u);
  text.encoding = DifEncoding::latin1;
  EXPECT_NE(convert(temp, 1, &text)
                .find(rowOf("A?B", "U", std::string(255, '?'), 1, 2, 3, std::string(255, '?'))),
            std::string::npos);
  // 1 + 255 + 255: the carriage return and the two cut texts. The 45 characters beyond each cut
  // are dropped and not counted.
  EXPECT_EQ(text.replaced, 511u);
  text.encoding = DifEncoding::cp437;
  EXPECT_NE(
      convert(temp, 1, &text)
          .find(rowOf("A\rB", "U", std::string(255, '\xDB'), 1, 2, 3, std::string(255, '\xDB'))),
      std::string::npos);
}

}  // namespace
}  // namespace reports

namespace reports {
namespace {

std::string* stringOf(void* context) {
  return static_cast<std::string*>(context);
}
int appendTo(void* context, const char* bytes, size_t count) {
  stringOf(context)->append(bytes, count);
  return 0;
}

// The table straight from the log against the groups of a temporary file
// converted, as the menus write it: random records (stamps over days, no
// dates, months without a name, characters that Latin-1 lacks), every
// option, each encoding. The log is large enough for the scan's workers.
class DifStraight : public platform::test_support::TempDirectoryTest {
 protected:
  void SetUp() override { makeBase("tallix-dif-straight"); }

  // The reference table, by the two passes of the menus: runReport writes the groups and the TOTAL
  // line, and the converter reads them back from a file. difRecordCount holds the number of rows
  // only once runReport has returned, and the header needs it first.
  std::string converted(const logs::Selection& s, const std::string& log, DifText& text) {
    logs::RecordSource source;
    source.logs.emplace_back();
    EXPECT_EQ(source.logs.back().openHost(log, records::kLogRecordSize), 0);
    std::string groups;
    ReportChannel tempChannel(appendTo, &groups);
    ReportWriter writer{&tempChannel, OutputType::dif, false, 0};
    logs::ScanTotals totals;
    EXPECT_EQ(runReport(s, source, writer, totals), 0);
    const std::string tempPath = base + "/REPORT.tmp";
    std::ofstream(tempPath, std::ios::binary) << groups;
    platform::RecordReader temp;
    EXPECT_EQ(temp.openHost(tempPath, 1), 0);
    std::string out;
    ReportChannel channel(appendTo, &out);
    EXPECT_EQ(convertTempToDif(temp, writer.difRecordCount, channel, nullptr, &text), 0);
    return out;
  }
  std::string straight(const logs::Selection& s, logs::RecordSource& source, DifText& text) {
    std::string out;
    ReportChannel channel(appendTo, &out);
    // Starts true, so the check below shows that a scan without a read error clears it.
    bool readError = true;
    EXPECT_EQ(writeDifReport(s, source, channel, text, &readError), 0);
    EXPECT_FALSE(readError);
    return out;
  }
  std::string straight(const logs::Selection& s, const std::string& log, DifText& text) {
    logs::RecordSource source;
    source.logs.emplace_back();
    EXPECT_EQ(source.logs.back().openHost(log, records::kLogRecordSize), 0);
    return straight(s, source, text);
  }
};

TEST_F(DifStraight, TheBytesOfTheConvertedGroups) {
  std::mt19937 random(20270103);
  const std::string log = writeFile(
      "random.prm",
      logs::test_records::logOf(logs::test_records::randomRecords(random, 40000)));  // about 3 MB
  int withRows = 0;
  for (int round = 0; round < 2 * logs::kOptionCount; ++round) {
    logs::Selection s = logs::test_records::randomSelection(random, round % logs::kOptionCount);
    if (round == 0) s.searchOption = 0;  // every record of the range
    for (const DifEncoding e : {DifEncoding::cp437, DifEncoding::latin1, DifEncoding::utf8}) {
      SCOPED_TRACE("option " + std::to_string(s.searchOption) + " " + difEncodingName(e));
      DifText before, after;
      before.encoding = after.encoding = e;
      const std::string expected = converted(s, log, before), out = straight(s, log, after);
      // Position 200 lies past the BOT of the title row, so a table without rows is not counted.
      withRows += expected.find("BOT", 200) != std::string::npos;
      // Compared outside EXPECT_EQ, which would print both tables, up to megabytes long, on a
      // difference.
      EXPECT_TRUE(out == expected) << out.size() << " bytes against " << expected.size();
      EXPECT_EQ(after.replaced, before.replaced);
      if (round == 0) {
        EXPECT_GT(expected.size(), 1000000u);
      }
    }
  }
  // A selection with rows counts once for each of the three encodings, so more than 18 takes at
  // least seven such selections: the test must not pass on empty tables alone.
  EXPECT_GT(withRows, 3 * 6);
}

TEST_F(DifStraight, BothPassesReadTheRecordsOfTheOpening) {
  std::mt19937 random(7);
  const std::vector<records::LogRecordBytes> first =
      logs::test_records::randomRecords(random, 20000);
  const std::string log = writeFile("LOGS.PRM", logs::test_records::logOf(first));
  const std::string copy = writeFile("copy.prm", logs::test_records::logOf(first));
  logs::Selection s = logs::defaultSelection(2026);
  s.searchOption = 0;
  logs::RecordSource source;
  source.logs.emplace_back();
  // Opened before the thread starts, as the opening fixes how many records both passes read.
  ASSERT_EQ(source.logs.back().openHost(log, records::kLogRecordSize), 0);
  // Records appended all through both passes, as a LOG-OFF on another
  // terminal would: the table is that of the log as it was opened.
  std::atomic<bool> done{false};
  std::atomic<int> appended{0};
  std::thread logOff([&] {
    const std::vector<uint8_t> one =
        logs::test_records::logOf(logs::test_records::randomRecords(random, 1));
    std::ofstream more(log, std::ios::binary | std::ios::app);
    while (!done) {
      more.write(reinterpret_cast<const char*>(one.data()),
                 static_cast<std::streamsize>(one.size()));
      more.flush();
      ++appended;
    }
  });
  while (appended == 0) std::this_thread::yield();
  DifText a;
  const std::string out = straight(s, source, a);
  done = true;
  // Has to come before log, done and random go out of scope. No ASSERT may return between the
  // thread's start and this line, as the destructor of a joinable std::thread ends the program.
  logOff.join();
  DifText b;
  EXPECT_TRUE(out == straight(s, copy, b));
}

}  // namespace
}  // namespace reports
