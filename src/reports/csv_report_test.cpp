#include "reports/csv_report.h"

#include <gtest/gtest.h>

#include <string>

#include "logs/scan.h"
#include "records/log_record.h"

namespace reports {
namespace {

records::LogRecord entry(const char* name, const char* use, const char* comment) {
  records::LogRecord r;
  r.name.assign(name);
  r.use.assign(use);
  r.comment.assign(comment);
  r.logOn.year = 2026, r.logOn.month = 11, r.logOn.day = 30;
  r.logOn.hour = 9, r.logOn.minute = 30, r.logOn.second = 0;
  r.logOff.year = 2026, r.logOff.month = 11, r.logOff.day = 30;
  r.logOff.hour = 11, r.logOff.minute = 0, r.logOff.second = 9;
  return r;
}

std::string rowOf(const records::LogRecord& r) {
  const records::LogRecordBytes bytes = records::encodeLogRecord(r);
  const logs::RecordView view{bytes.data()};
  char row[512];
  return std::string(row, putCsvReportRow(row, view, logs::elapsedSeconds(view)));
}

TEST(CsvReportTest, RowsAsASpreadsheetReadsThem) {
  EXPECT_EQ(rowOf(entry("Ann     ", "BUDGET  ", "late shift")),
            "Ann,BUDGET,2026-11-30 09:30:00,2026-11-30 11:00:09,5409,1.5025,late shift\r\n");
  // Only the end padding goes; a comma or a quote in the comment is quoted.
  EXPECT_EQ(rowOf(entry("Mary Ann", "X", "say \"hi\", then go")),
            "Mary Ann,X,2026-11-30 09:30:00,2026-11-30 11:00:09,5409,1.5025,"
            "\"say \"\"hi\"\", then go\"\r\n");
  // A comment that a spreadsheet would evaluate stays text; the figures
  // around it are untouched.
  EXPECT_EQ(rowOf(entry("-ann", "@WORK", "=1+2")),
            "'-ann,'@WORK,2026-11-30 09:30:00,2026-11-30 11:00:09,5409,1.5025,'=1+2\r\n");
  // Code page 437 names and an empty comment.
  EXPECT_EQ(rowOf(entry("M\x81ller  ", "B\x84r", "")),
            "M\u00FCller,B\u00E4r,2026-11-30 09:30:00,2026-11-30 11:00:09,5409,1.5025,\r\n");
}

TEST(CsvReportTest, ZeroBytesThatPadAFieldAreDropped) {
  records::LogRecord r = entry("", "", "");
  r.name.assign(std::string("ANN\0 \0\0\0", 8));
  r.use.assign(std::string("WORK\0\0\0\0", 8));
  r.comment.assign(std::string("a b \0\0", 6));
  // Blanks that end a comment are its own text.
  EXPECT_EQ(rowOf(r), "ANN,WORK,2026-11-30 09:30:00,2026-11-30 11:00:09,5409,1.5025,a b \r\n");
}

TEST(CsvReportTest, TimesAcrossMidnightAndEntriesWithoutTime) {
  records::LogRecord late = entry("BOB", "GAMES", "");
  late.logOff.year = 2026, late.logOff.month = 12, late.logOff.day = 1;
  late.logOff.hour = 0, late.logOff.minute = 15, late.logOff.second = 0;
  EXPECT_EQ(rowOf(late), "BOB,GAMES,2026-11-30 09:30:00,2026-12-01 00:15:00,53100,14.7500,\r\n");

  records::LogRecord backwards = entry("BOB", "GAMES", "");
  backwards.logOff.hour = 8;
  EXPECT_EQ(rowOf(backwards), "BOB,GAMES,2026-11-30 09:30:00,2026-11-30 08:00:09,0,0.0000,\r\n");

  records::LogRecord broken = entry("BOB", "GAMES", "");
  broken.logOff.month = 13;
  EXPECT_EQ(rowOf(broken), "BOB,GAMES,2026-11-30 09:30:00,2026-13-30 11:00:09,0,0.0000,\r\n");
}

TEST(CsvReportTest, TheLongestRowFitsItsRoom) {
  // Every character three bytes in UTF-8, the comment quoted, the widest
  // time two real stamps can give.
  records::LogRecord r =
      entry("\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB", "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB", "");
  r.comment.assign(std::string(39, '\xDB') + ",");
  r.logOn.year = 1;
  r.logOff.year = 9999;
  const std::string row = rowOf(r);
  EXPECT_LE(row.size(), 300u);
  EXPECT_EQ(row.substr(row.size() - 7), "\u2588,\"\r\n");
}

}  // namespace
}  // namespace reports
