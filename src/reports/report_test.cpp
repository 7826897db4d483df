/*
 * Checks the report lines byte for byte, and the channel that carries such text out. Two helpers
 * encode a described entry, lay a view over the bytes and return the formatted text as a string,
 * while the tests of unpadded or damaged fields prepare the record themselves. The formatters fill
 * a caller's buffer and return the length written, so the expected strings include the line ends.
 * The channel is tested apart from them, with a write function that counts its calls and can fail
 * at a chosen one.
 */
#include "reports/report.h"

#include <gtest/gtest.h>

#include "logs/test_records.h"

namespace reports {
namespace {

using logs::test_records::Entry;

// The view only points at the encoded bytes, so b has to stay alive until the line is formatted.
// The elapsed seconds are handed to the formatter as an argument of their own.
std::string shortLine(const Entry& e, bool printer = false) {
  const records::LogRecordBytes b = records::encodeLogRecord(logs::test_records::recordOf(e));
  char line[ReportChannel::kLongestPiece];
  const logs::RecordView v{b.data()};
  // The formatter runs before the string is built from line, and its returned count, not a NUL,
  // marks where the text ends.
  return std::string(line, putShortEntry(line, v, logs::elapsedSeconds(v), printer));
}

std::string longLines(const Entry& e) {
  const records::LogRecordBytes b = records::encodeLogRecord(logs::test_records::recordOf(e));
  char line[ReportChannel::kLongestPiece];
  return std::string(line, writeLongLines(line, logs::RecordView{b.data()}));
}

// Totals are true differences with blank-padded parts: 9:07:03 to 10:12:09 gives " 1: 5: 6", and 1
// Dec 8:00 to 6 Dec 14:00 gives 5 * 24 + 6 = 126 hours.
TEST(ReportLines, ShortEntriesExactly) {
  struct Case {
    Entry entry;
    // The paper layout also drops the blanks around the last bar, besides leaving the comment
    // whole.
    bool printer;
    const char* line;
  };
  const Case kCases[] = {
      {{"Tom", "Games", "test", 5, 3, 1990, 9, 7, 3, 5, 3, 1990, 10, 12, 9},
       false,
       "Tom     | Games   | 05 Mar 90 | Total  1: 5: 6 | test\r\n"},
      // The year's last two digits; hours of 100 and more as wide as they need.
      {{"ANN", "BUDGET", "", 1, 12, 2026, 8, 0, 0, 6, 12, 2026, 14, 0, 0},
       false,
       "ANN     | BUDGET  | 01 Dec 26 | Total 126: 0: 0 | \r\n"},
      {{"ANN", "BUDGET", "", 9, 1, 2000, 8, 0, 0, 9, 1, 2000, 8, 0, 0},
       false,
       "ANN     | BUDGET  | 09 Jan 00 | Total  0: 0: 0 | \r\n"},
      // The clock went back: listed without a time.
      {{"BOB", "X", "back", 5, 3, 1990, 10, 0, 0, 5, 3, 1990, 9, 0, 0},
       false,
       "BOB     | X       | 05 Mar 90 | ** No Times ** | back\r\n"},
      // A comment is cut to 30, except on paper.
      {{"A", "U", "123456789012345678901234567890abcdef", 5, 3, 1990, 9, 0, 0, 5, 3, 1990, 9, 0, 5},
       false,
       "A       | U       | 05 Mar 90 | Total  0: 0: 5 | 123456789012345678901234567890\r\n"},
      {{"A", "U", "123456789012345678901234567890abcdef", 5, 3, 1990, 9, 0, 0, 5, 3, 1990, 9, 0, 5},
       true,
       "A       | U       | 05 Mar 90 | Total  0: 0: 5|123456789012345678901234567890abcdef\r\n"},
      // A damaged month has no name, and a stamp that is no date no time.
      {{"D", "U", "", 5, 13, 1990, 9, 0, 0, 5, 13, 1990, 9, 0, 5},
       false,
       "D       | U       | 05  90 | ** No Times ** | \r\n"},
      {{"D", "U", "", 200, 3, 1990, 9, 0, 0, 5, 3, 1990, 9, 0, 5},
       false,
       "D       | U       | 200 Mar 90 | ** No Times ** | \r\n"},
      // Over midnight at a month's end: true seconds.
      {{"N", "U", "", 31, 1, 1990, 23, 0, 0, 1, 2, 1990, 1, 30, 0},
       false,
       "N       | U       | 31 Jan 90 | Total  2:30: 0 | \r\n"},
  };
  // The comparison covers the string's full length, so a stray NUL inside a line makes the case
  // fail.
  for (const Case& c : kCases) EXPECT_EQ(shortLine(c.entry, c.printer), c.line);
}

// With bare two-character fields in the record, the six blanks that fill each column have to come
// from the formatter.
TEST(ReportLines, ShortColumnsAreEightPositionsWhateverTheLength) {
  records::LogRecord r =
      logs::test_records::recordOf({"", "", "", 5, 3, 1990, 9, 0, 0, 5, 3, 1990, 9, 0, 0});
  r.name.assign("AB");  // not padded
  r.use.assign("CD");
  const records::LogRecordBytes b = records::encodeLogRecord(r);
  char line[ReportChannel::kLongestPiece];
  // Zero seconds is a valid time and prints as 0: 0: 0; it must stay distinct from a negative one,
  // which prints as no time.
  const std::string text(line, putShortEntry(line, logs::RecordView{b.data()}, 0, false));
  EXPECT_EQ(text, "AB      | CD      | 05 Mar 90 | Total  0: 0: 0 | \r\n");
}

// A length byte past its field counts as the field: the NULs and control
// bytes it takes in are blanks in every layout, the line stays one line.
TEST(ReportLines, ControlBytesOfAFieldAreBlanks) {
  const records::LogRecord r =
      logs::test_records::recordOf({"AB", "CD", "ok", 5, 3, 1990, 9, 0, 0, 5, 3, 1990, 9, 0, 5});
  records::LogRecordBytes b = records::encodeLogRecord(r);
  // The byte at a field's offset is its length and the characters start one further on. 200 claims
  // far more than the eight positions of the column.
  b[logs::RecordView::kName] = 200;
  b[logs::RecordView::kName + 4] = '\n';
  // One more than the eight positions: the smallest length that is too long.
  b[logs::RecordView::kUse] = 9;
  b[logs::RecordView::kUse + 3] = '\t';
  b[logs::RecordView::kComment] = 255;
  b[logs::RecordView::kComment + 4] = 0x07;
  b[logs::RecordView::kComment + 5] = 0x1B;
  b[logs::RecordView::kComment + 6] = '\r';
  b[logs::RecordView::kComment + 7] = 'x';
  // The comment's 40th character. The short line on screen stops at 30 and loses it; the paper
  // line and the long form both end with it.
  b[logs::RecordView::kComment + 40] = 'y';
  const logs::RecordView v{b.data()};
  char line[ReportChannel::kLongestPiece];
  EXPECT_EQ(std::string(line, putShortEntry(line, v, 5, false)),
            "AB      | CD      | 05 Mar 90 | Total  0: 0: 5 | ok    x                       \r\n");
  EXPECT_EQ(std::string(line, putShortEntry(line, v, 5, true)),
            "AB      | CD      | 05 Mar 90 | Total  0: 0: 5|ok    x                                "
            "y\r\n");
  EXPECT_EQ(std::string(line, writeLongLines(line, v)),
            "Name - AB      | Use - CD      | Com - ok    x                                y\r\n"
            "      On  - 05 Mar 1990 09:00:00   OFF - 05 Mar 1990 09:00:05\r\n");
}

// The long form prints both stamps with four-digit years and computes no total, so a stamp with
// month 13 still shows its day, year and time.
TEST(ReportLines, LongEntriesExactly) {
  EXPECT_EQ(longLines({"Tom", "Games", "test", 5, 3, 2000, 9, 7, 3, 5, 3, 2000, 10, 12, 9}),
            "Name - Tom     | Use - Games   | Com - test\r\n"
            "      On  - 05 Mar 2000 09:07:03   OFF - 05 Mar 2000 10:12:09\r\n");
  // A damaged month has an empty name.
  EXPECT_EQ(longLines({"T", "G", "", 5, 13, 1990, 0, 0, 0, 5, 3, 1990, 0, 0, 0}),
            "Name - T       | Use - G       | Com - \r\n"
            "      On  - 05  1990 00:00:00   OFF - 05 Mar 1990 00:00:00\r\n");
}

// The share is matched time over all time: 43509 / 116024 = 0.375, printed as 37.5000. With
// nothing logged the line shows 0.0000 and must not divide by zero.
TEST(ReportLines, TheTotalLine) {
  struct Case {
    int64_t matched, all;
    const char* line;
  };
  // In the last case 140 years are 4,415,040,000 seconds, more than even an unsigned 32-bit number
  // holds, while the 70 matched years come to 613200 hours.
  const Case kCases[] = {
      {12 * 3600 + 5 * 60 + 9, 116024,
       "TOTAL:  Hours: 12  Minutes: 5  Seconds: 9   37.5000  % of computer usage\r\n"},
      {0, 0, "TOTAL:  Hours: 0  Minutes: 0  Seconds: 0    0.0000  % of computer usage\r\n"},
      {3600, 3600, "TOTAL:  Hours: 1  Minutes: 0  Seconds: 0   100.0000  % of computer usage\r\n"},
      // Beyond 32 bits: 70 years of logged time.
      {int64_t{70} * 365 * 86400, int64_t{140} * 365 * 86400,
       "TOTAL:  Hours: 613200  Minutes: 0  Seconds: 0   50.0000  % of computer usage\r\n"},
  };
  for (const Case& c : kCases) {
    logs::ScanTotals t;
    t.matchedTime = c.matched;
    t.allTime = c.all;
    char line[ReportChannel::kLongestPiece];
    EXPECT_EQ(std::string(line, putTotalLine(line, t)), c.line);
  }
  char line[64];
  // A negative time yields the message in place of hours, minutes and seconds.
  EXPECT_EQ(std::string(line, writeTotalTime(line, -1)), "| ** No Times **");
}

// The channel hands its bytes on whole and in order, and keeps the first
// error.
TEST(ReportChannel, FlushesWhenFullAndKeepsTheFirstError) {
  struct Target {
    std::string got;
    // The call counter starts at 0, so a failAt of -1 never matches and each write succeeds.
    int calls = 0, failAt = -1;
  } target;
  // The lambda captures nothing; it reaches its target only through the context pointer that the
  // channel passes back.
  auto write = [](void* context, const char* bytes, size_t count) {
    auto& t = *static_cast<Target*>(context);
    if (t.calls++ == t.failAt) return 101;
    t.got.append(bytes, count);
    return 0;
  };
  // The last argument is the fill at which the channel writes: two pieces make 8 bytes and wait,
  // the third makes 12 and triggers a write, and the remaining 8 wait for flush.
  ReportChannel channel(write, &target, 10);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(channel.append("abcd"), 0);
  EXPECT_EQ(channel.flush(), 0);
  EXPECT_EQ(target.got, "abcdabcdabcdabcdabcd");
  EXPECT_EQ(target.calls, 2);  // at 12 bytes and at the end

  Target failing;
  // Only the first call fails; a second one would succeed and leave text in got. The empty got at
  // the end therefore shows that nothing was written after the error.
  failing.failAt = 0;
  ReportChannel broken(write, &failing, 4);
  EXPECT_EQ(broken.append("abcd"), 101);
  EXPECT_EQ(broken.append("efgh"), 101);
  EXPECT_EQ(broken.flush(), 101);
  EXPECT_EQ(failing.got, "");
}

}  // namespace
}  // namespace reports
