/*
 * Checks both passes of the DIF export and the helpers for names and strings. groupOf produces
 * real temporary-file text from a test entry, and the DifConversion fixture feeds such text
 * through a file on disk into the converter, collecting the output in a string. Expected tables
 * are compared byte for byte, so a change to a title or line end shows up here.
 */
#include "totals/dif.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/test_support.h"
#include "totals/report.h"
#include "totals/test_records.h"

namespace totals {
namespace {

using test_records::Entry;

// Encodes the entry and views it in place; the bytes must outlive the view, so the text is copied
// out before returning.
std::string groupOf(const Entry& e) {
  const records::LogRecordBytes b = records::encodeLogRecord(test_records::recordOf(e));
  const RecordView v{b.data()};
  char text[ReportChannel::kLongestPiece];
  return std::string(text, writeTempRecord(text, v, elapsedSeconds(v)));
}

TEST(DifTempFile, EightLinesPerGroup) {
  // From 5 May 09:00 to 9 May 11:02:03 is 4 days and 2 hours, thus 98 hours, 2 minutes and 3
  // seconds.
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
  EXPECT_EQ(difString("say \"hi\""), "\"say \"\"hi\"\"\"");
}

class DifConversion : public platform::test_support::TempDirectoryTest {
 protected:
  void SetUp() override { makeBase("tallix-dif"); }
  std::string convert(const std::string& tempText, uint64_t tuples) {
    const std::string path = base + "/REPORT.tmp";
    // The stream is a temporary, closed at the end of this statement, so the text is written out
    // before the reader opens the file. Binary mode keeps each CR LF as given.
    std::ofstream(path, std::ios::binary) << tempText;
    platform::RecordReader temp;
    EXPECT_EQ(temp.openHost(path, 1), 0);
    std::string out;
    // The callback captures nothing and reaches the string through the context pointer; returning
    // 0 reports success.
    ReportChannel channel(
        [](void* context, const char* bytes, size_t count) {
          static_cast<std::string*>(context)->append(bytes, count);
          return 0;
        },
        &out);
    EXPECT_EQ(convertTempToDif(temp, tuples, channel), 0);
    return out;
  }
};

// The count under TUPLES is 2 here; a test with another number of rows has to replace it.
constexpr const char* kHeader =
    "TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0,7\r\n\"\"\r\nTUPLES\r\n0,2\r\n\"\"\r\nDATA\r\n0,"
    "0\r\n\"\"\r\n"
    "-1,0\r\nBOT\r\n1,0\r\nName\r\n1,0\r\nUse\r\n1,0\r\nDate\r\n1,0\r\n   Hr\r\n1,0\r\n   Mi\r\n"
    "1,0\r\n   Se\r\n1,0\r\n  Comment\r\n";

// The closing TOTAL line starts a third group that never fills. The second entry covers one second
// with no comment: its zeros and the empty string still take their cells.
TEST_F(DifConversion, RowsOfTheGroupsAndTheTotalLineIsNoRow) {
  const std::string temp =
      groupOf({"JOHN", "BUDGET", "say \"hi\"", 5, 5, 1990, 9, 0, 0, 9, 5, 1990, 11, 2, 3}) +
      groupOf({"ANN", "GAMES", "", 5, 5, 1990, 9, 0, 0, 5, 5, 1990, 9, 0, 1}) +
      "TOTAL:  Hours: 98  Minutes: 2  Seconds: 4  100.0000  % of computer usage\r\n";
  EXPECT_EQ(
      convert(temp, 2),
      std::string(kHeader) +
          "-1,0\r\nBOT\r\n1,0\r\n\"JOHN    \"\r\n1,0\r\n\"BUDGET  \"\r\n1,0\r\n\"05 May 90 \"\r\n"
          "0,98\r\nV\r\n0,2\r\nV\r\n0,3\r\nV\r\n1,0\r\n\"say \"\"hi\"\"\"\r\n"
          "-1,0\r\nBOT\r\n1,0\r\n\"ANN     \"\r\n1,0\r\n\"GAMES   \"\r\n1,0\r\n\"05 May 90 \"\r\n"
          "0,0\r\nV\r\n0,0\r\nV\r\n0,1\r\nV\r\n1,0\r\n\"\"\r\n"
          "-1,0\r\nEOD\r\n");
}

TEST_F(DifConversion, NoGroupGivesTheHeaderAndTheEndOnly) {
  const std::string empty = convert("TOTAL:  Hours: 0  Minutes: 0  Seconds: 0\r\n", 0);
  std::string header = kHeader;
  // The first "0,2" in the header is the TUPLES count, so nothing else changes.
  header.replace(header.find("0,2"), 3, "0,0");
  EXPECT_EQ(empty, header + "-1,0\r\nEOD\r\n");
  EXPECT_EQ(convert("", 0), header + "-1,0\r\nEOD\r\n");
}

TEST_F(DifConversion, WideNumbersAreReadBackWhole) {
  // 365 days to 1 January 1991, then 31 and 28, make 424 days or 10176 hours: the two-character
  // column must widen, not cut.
  const std::string temp =
      groupOf({"N", "U", "", 1, 1, 1990, 0, 0, 0, 1, 3, 1991, 0, 0, 0}) + "TOTAL:\r\n";
  EXPECT_NE(convert(temp, 1).find("0,10176\r\nV\r\n"), std::string::npos);  // 424 days
}

}  // namespace
}  // namespace totals
