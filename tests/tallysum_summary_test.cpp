// tallysum summary and the CSV formats, run as a user runs them: the
// headless program in a suite directory, its output read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"

namespace {

using harness::Options;
using harness::RunResult;
using harness::Suite;

// November 2026 of a small office, with its neighbours. All logged time:
// 9009 + 2700 + 7200 + 3600 + 900 = 23409 seconds.
std::vector<uint8_t> officeLog() {
  using harness::makeRecord;
  using harness::stampedOff;
  // The order is the log's own, not by date: the October entry stands last, and the CSV of the
  // report is expected to keep it so. The names differ in case on purpose, to test grouping. The
  // literal with \x9A is split because b and e are hex digits and would otherwise be read as part
  // of the escape. Changing a duration here shifts every expected share in the tests below, since
  // each is a part of the 23409 seconds.
  const records::LogRecord entries[] = {
      stampedOff(makeRecord("Ann", "BUDGET", "ledger, \"Q4\"", 3, 11, 2026, 9, 0, 0), 3, 11, 2026,
                 11, 30, 9),
      stampedOff(makeRecord("Bob", "BUDGET", "", 4, 11, 2026, 14, 0, 0), 4, 11, 2026, 14, 45, 0),
      // Logged off before it began: an entry without time.
      stampedOff(makeRecord("ann", "Games", "", 5, 11, 2026, 12, 0, 0), 5, 11, 2026, 11, 0, 0),
      // Past midnight at the month's end: billed in November.
      stampedOff(makeRecord("M\x81ller", "budget",
                            "\x9A"
                            "berstunden",
                            30, 11, 2026, 23, 0, 0),
                 1, 12, 2026, 1, 0, 0),
      stampedOff(makeRecord("ANN", "BUDGET", "", 1, 12, 2026, 9, 0, 0), 1, 12, 2026, 10, 0, 0),
      stampedOff(makeRecord("CAROL", "Letters", "", 31, 10, 2026, 9, 0, 0), 31, 10, 2026, 9, 15, 0),
  };
  return harness::logOf(entries);
}

class SummaryCommandTest : public testing::Test {
 protected:
  // googletest builds a new fixture for each test, so each starts with its own suite and this log
  // alone. Tests that pass no --log rely on this file name.
  void SetUp() override { suite.write("LOGS.PRM", officeLog()); }

  // The key string is empty because these runs are driven by arguments only. The fixed clock keeps
  // the runs independent of today's date, and the locale decides which characters the chart may
  // use.
  RunResult tallysum(std::vector<std::string> args, const char* locale = "C.UTF-8") {
    Options o;
    o.args = std::move(args);
    o.clock = "2026-12-20 10:00:00";
    o.env = {{"LC_ALL", locale}};
    return suite.run("tallysum", "", o);
  }
  // The bytes are handed over unchanged, so the expected strings have to spell out CRLF line ends
  // and UTF-8.
  std::string file(const std::string& name) {
    const std::vector<uint8_t> b = suite.read(name);
    return std::string(b.begin(), b.end());
  }

  Suite suite;
};

// Both days count in full: the entry that begins on 30 November at 23:00 is expected in the
// summary.
const std::vector<std::string> kNovember = {"--from", "2026-11-01", "--to", "2026-11-30"};
// The extra arguments go to the end, so the subcommand in args stays first. args is a copy, which
// leaves the shared kNovember untouched.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST_F(SummaryCommandTest, AMonthsBillPerUseAndPerson) {
  const RunResult r = tallysum(with({"summary", "--by", "use,name"}, kNovember));
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // Names and uses are grouped and shown in capitals, ü included, and padded by character, not by
  // byte. The entry without time still counts as an entry. Shares refer to all logged time, not to
  // the range: 9009 / 23409 gives 38.4852, and the total of 18909 seconds gives 80.7766 instead of
  // 100.
  EXPECT_EQ(r.output,
            "USE     NAME    ENTRIES     TIME  HOURS  % OF ALL\n"
            "BUDGET  ANN           1  2:30:09   2.50   38.4852\n"
            "BUDGET  BOB           1  0:45:00   0.75   11.5340\n"
            "BUDGET  M\u00DCLLER        1  2:00:00   2.00   30.7574\n"
            "GAMES   ANN           1  0:00:00   0.00    0.0000\n"
            "TOTAL                 4  5:15:09   5.25   80.7766\n");

  // The report's rule (both stamps in the range) leaves the month-end entry
  // out of November; the summary bills it there and not in December.
  const RunResult report = tallysum(with({"report"}, kNovember));
  // 9009 + 2700 = 11709 seconds, or 3:15:09; the 7200 seconds that end on 1 December are missing.
  EXPECT_NE(report.output.find("Hours: 3  Minutes: 15  Seconds: 9"), std::string::npos)
      << report.output;
  // --by given twice: the last one counts, as with every option.
  const RunResult december =
      tallysum({"summary", "--by", "name", "--by=month", "--from", "20261201", "--to", "20261231"});
  // Only ANN's 3600 seconds remain, 3600 / 23409 = 15.3787 percent. This run also covers the
  // joined form --by=month and dates without dashes.
  EXPECT_EQ(december.output,
            "MONTH    ENTRIES     TIME  HOURS  % OF ALL\n"
            "2026-12        1  1:00:00   1.00   15.3787\n"
            "TOTAL          1  1:00:00   1.00   15.3787\n");
}

TEST_F(SummaryCommandTest, TheSearchOfReportsAndSeveralLogs) {
  // Account BUDGET in November, and who used it; a second log (another
  // machine) is read as part of the same one, its hour in all logged time.
  suite.write("second.prm", harness::bytesOf(harness::stampedOff(
                                harness::makeRecord("bob", "Budget", "", 20, 11, 2026, 8, 0, 0), 20,
                                11, 2026, 9, 0, 0)));
  const RunResult r = tallysum(with(
      {"summary", "--by", "name", "--use", "budget", "--log", "LOGS.PRM", "--log", "second.prm"},
      kNovember));
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // The second log raises all logged time to 23409 + 3600 = 27009 seconds. BOB has 2700 + 3600 =
  // 6300 of them, hence 23.3256. The search narrows the rows but not the base of the shares, so
  // the total stays at 83.3389.
  EXPECT_EQ(r.output,
            "NAME    ENTRIES     TIME  HOURS  % OF ALL\n"
            "ANN           1  2:30:09   2.50   33.3555\n"
            "BOB           2  1:45:00   1.75   23.3256\n"
            "M\u00DCLLER        1  2:00:00   2.00   26.6578\n"
            "TOTAL         4  6:15:09   6.25   83.3389\n");
}

TEST_F(SummaryCommandTest, CsvOfTheSummaryAndOfTheReport) {
  RunResult r =
      tallysum(with({"summary", "--by", "day", "--format", "csv", "-o", "bill.csv"}, kNovember));
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output, "");
  // Unlike the table, the CSV has no total row, and days without an entry get no row.
  EXPECT_EQ(file("bill.csv"),
            "day,entries,time,hours,share_percent\r\n"
            "2026-11-03,1,2:30:09,2.50,38.4852\r\n"
            "2026-11-04,1,0:45:00,0.75,11.5340\r\n"
            "2026-11-05,1,0:00:00,0.00,0.0000\r\n"
            "2026-11-30,1,2:00:00,2.00,30.7574\r\n");

  r = tallysum({"report", "--format", "csv", "-o", "entries.csv"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // Without a range all six entries appear, with names and uses spelled as logged. Hours carry
  // four decimals here, 9009 / 3600 = 2.5025, where the summary shows two. Only the comment with a
  // comma and quotes is quoted, its inner quotes doubled.
  EXPECT_EQ(
      file("entries.csv"),
      "name,use,log_on,log_off,seconds,hours,comment\r\n"
      "Ann,BUDGET,2026-11-03 09:00:00,2026-11-03 11:30:09,9009,2.5025,\"ledger, \"\"Q4\"\"\"\r\n"
      "Bob,BUDGET,2026-11-04 14:00:00,2026-11-04 14:45:00,2700,0.7500,\r\n"
      "ann,Games,2026-11-05 12:00:00,2026-11-05 11:00:00,0,0.0000,\r\n"
      "M\u00FCller,budget,2026-11-30 23:00:00,2026-12-01 01:00:00,7200,2.0000,"
      "\u00DCberstunden\r\n"
      "ANN,BUDGET,2026-12-01 09:00:00,2026-12-01 10:00:00,3600,1.0000,\r\n"
      "CAROL,Letters,2026-10-31 09:00:00,2026-10-31 09:15:00,900,0.2500,\r\n");
}

// A real spreadsheet program reads the files: each field lands in its own
// cell, quotes and commas of the comment, and the converted letters, intact.
TEST_F(SummaryCommandTest, ASpreadsheetOpensTheCsv) {
  ASSERT_EQ(tallysum({"report", "--format", "csv", "--name", "ann", "-o", "entries.csv"}).exitCode,
            0);
  ASSERT_EQ(tallysum({"summary", "--by", "name", "--format", "csv", "-o", "bill.csv"}).exitCode, 0);
  for (const char* name : {"entries", "bill"}) {
    const std::string in = (suite.dir / (std::string(name) + ".csv")).string();
    const std::string out = (suite.dir / (std::string(name) + ".txt")).string();
    // The bar as separator occurs in no field, so a comma that had split a cell would show up as
    // an extra bar. The test needs ssconvert on the path and fails without it.
    const std::string cmd =
        "LC_ALL=C.UTF-8 ssconvert --import-encoding=UTF-8 -O 'separator=| quoting-mode=never' " +
        harness::shellQuoted(in) + " " + harness::shellQuoted(out) + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  // The stamps are read as dates, the times as times and the numbers as
  // numbers, which is how the program shows them back.
  EXPECT_EQ(file("entries.txt"),
            "name|use|log_on|log_off|seconds|hours|comment\r\n"
            "Ann|BUDGET|2026/11/03 09:00:00|2026/11/03 11:30:09|9009|2.5025|ledger, \"Q4\"\r\n"
            "ann|Games|2026/11/05 12:00:00|2026/11/05 11:00:00|0|0|\r\n"
            "ANN|BUDGET|2026/12/01 09:00:00|2026/12/01 10:00:00|3600|1|\r\n");
  // ANN's three entries make 9009 + 0 + 3600 = 12609 seconds, 53.8639 percent. With no range
  // given, the four shares add up to 100.
  EXPECT_EQ(file("bill.txt"),
            "name|entries|time|hours|share_percent\r\n"
            "ANN|3|03:30:09|3.5|53.8639\r\n"
            "BOB|1|00:45:00|0.75|11.534\r\n"
            "CAROL|1|00:15:00|0.25|3.8447\r\n"
            "M\u00DCLLER|1|02:00:00|2|30.7574\r\n");
}

TEST_F(SummaryCommandTest, ChartToAFileIsEightyColumns) {
  RunResult r = tallysum(with({"summary", "--by", "use", "--chart", "-o", "chart.txt"}, kNovember));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::string utf8 = file("chart.txt");
  // 8 columns of label, 55 of bar and 17 of figures make 80. The block character takes three bytes
  // in UTF-8, so the line's byte length is larger.
  EXPECT_EQ(
      utf8.substr(0, utf8.find('\n')), "BUDGET  " + [] {
        std::string s;
        for (int i = 0; i < 55; ++i) s += "\u2588";
        return s;
      }() + "  5:15:09  5.25 h");

  // The C locale has no block character, so the bar is drawn with #. Comparing the whole file also
  // shows that the second run replaced the first chart. A use without time and the total get
  // blanks in place of a bar.
  r = tallysum(with({"summary", "--by", "use", "--chart", "-o", "chart.txt"}, kNovember), "C");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(file("chart.txt"), "BUDGET  " + std::string(55, '#') + "  5:15:09  5.25 h\n" + "GAMES" +
                                   std::string(3 + 55 + 2, ' ') + "0:00:00  0.00 h\n" + "TOTAL" +
                                   std::string(3 + 55 + 2, ' ') + "5:15:09  5.25 h\n");
}

TEST_F(SummaryCommandTest, BadArgumentsWriteNothing) {
  const std::vector<std::vector<std::string>> cases = {
      {"summary"},
      {"summary", "--by"},
      {"summary", "--by", "week"},
      {"summary", "--by", "name,name"},
      {"summary", "--by", "name", "--chart", "--format", "csv"},
      {"summary", "--by", "name", "--format", "dif"},
      {"summary", "--by", "name", "--from", "2026-02-30"},
      {"summary", "--by", "name", "--name", "a", "--name", "b", "--name", "c", "--name", "d"},
      {"summary", "--by", "name", "extra"},
      {"report", "--chart"},
      {"report", "--by", "name"},
  };
  // Each case is copied because the output option is appended to it. The bare --by is then
  // followed by -o, which must not pass as a grouping either.
  for (std::vector<std::string> args : cases) {
    args.push_back("-o");
    args.push_back("out.txt");
    std::string all;
    for (const std::string& a : args) all += a + " ";
    SCOPED_TRACE(all);
    const RunResult r = tallysum(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.output.rfind("tallysum: ", 0), 0u) << r.output;
    // The first line break must be the last character, so the message is a single line. Empty
    // output would satisfy this comparison, as both sides wrap to npos; the prefix check before it
    // rules that out.
    EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << r.output;
    EXPECT_FALSE(suite.exists("out.txt"));
  }
}

TEST_F(SummaryCommandTest, ALogThatCannotBeOpenedWritesNothing) {
  const RunResult r =
      tallysum({"summary", "--by", "name", "--log", "missing.prm", "-o", "out.txt"});
  // A log that fails to open ends with 1, while wrong arguments end with 2.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.output.find("missing.prm"), std::string::npos) << r.output;
  EXPECT_FALSE(suite.exists("out.txt"));
}

}  // namespace
