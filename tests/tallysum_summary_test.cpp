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

using harness::officeLog;

// Fixture for running the program headless against one known log. SetUp writes the log, tallysum()
// runs a command line in the suite directory, and file() reads back what -o wrote. The expected
// figures below all derive from officeLog(), whose entries add up to 53530 seconds, so a change to
// that log shifts nearly all shares and totals.
class SummaryCommandTest : public testing::Test {
 protected:
  // Runs before each test body, so a command without --log finds these entries in LOGS.PRM.
  void SetUp() override { suite.write("LOGS.PRM", officeLog()); }

  // The key script is empty because these commands run without the screen. The locale is a
  // parameter since the chart's characters depend on it.
  RunResult tallysum(std::vector<std::string> args, const char* locale = "C.UTF-8") {
    Options o;
    o.args = std::move(args);
    // One fixed clock for all runs keeps the results from depending on the day the tests are run.
    o.clock = "2026-12-20 10:00:00";
    // LC_ALL overrides LANG and the other LC_ variables, so the tester's own locale has no say.
    o.env = {{"LC_ALL", locale}};
    return suite.run("tallysum", "", o);
  }
  // The bytes are taken over unchanged, so comparisons also cover the CRLF line ends and the UTF-8
  // encoding.
  std::string file(const std::string& name) {
    const std::vector<uint8_t> b = suite.read(name);
    return std::string(b.begin(), b.end());
  }

  // googletest builds a new fixture object for each test, so no test shares its Suite with
  // another.
  Suite suite;
};

// Both end days belong to the range: the entry logged on at 23:00 on 30 November counts in the
// summaries.
const std::vector<std::string> kNovember = {"--from", "2026-11-01", "--to", "2026-11-30"};
// Takes args by value and appends to that copy, so kNovember can be reused unchanged.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST_F(SummaryCommandTest, AMonthsBillPerUseAndPerson) {
  const RunResult r = tallysum(with({"summary", "--by", "use,name"}, kNovember));
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // Names and uses are grouped without regard to case: Ann's 9009 and ANN's 361 seconds make 9370,
  // or 2:36:10. Shares are of all logged time, not of the range: BUD's 3600 of 53530 seconds is
  // 6.7252 percent, and the total stays below 100. Bob's entry that ends before it starts counts
  // as an entry with no time.
  EXPECT_EQ(r.output,
            "USE     NAME    ENTRIES      TIME  HOURS  % OF ALL\n"
            "BUD     ANN           1   1:00:00   1.00    6.7252\n"
            "BUDGET  ANN           2   2:36:10   2.60   17.5042\n"
            "BUDGET  BOB           2   0:00:01   0.00    0.0019\n"
            "BUDGET  CAROL         1   0:00:59   0.02    0.1102\n"
            "BUDGET  DAVE          1   8:00:00   8.00   53.8016\n"
            "BUDGET  M\u00DCLLER        1   2:00:00   2.00   13.4504\n"
            "TOTAL                 8  13:37:10  13.62   91.5935\n");

  // The report's rule (both stamps in the range) leaves the month-end entry
  // out of November; the summary bills it there and not in December.
  const RunResult report = tallysum(with({"report"}, kNovember));
  // 13:37:10 less the two hours of the entry that runs past midnight into December.
  EXPECT_NE(report.output.find("Hours: 11  Minutes: 37  Seconds: 10"), std::string::npos)
      << report.output;
  // --by given twice: the last one counts, as with every option.
  const RunResult december =
      tallysum({"summary", "--by", "name", "--by=month", "--from", "20261201", "--to", "20261231"});
  // Only ANN's hour of 1 December is left, as an entry belongs to the month of its log-on. The
  // dates are given without dashes here, a form also accepted.
  EXPECT_EQ(december.output,
            "MONTH    ENTRIES     TIME  HOURS  % OF ALL\n"
            "2026-12        1  1:00:00   1.00    6.7252\n"
            "TOTAL          1  1:00:00   1.00    6.7252\n");
}

TEST_F(SummaryCommandTest, TheSearchOfReportsAndSeveralLogs) {
  // Account BUDGET in November, and who used it; a second log (another
  // machine) is read as part of the same one, its hour in all logged time.
  suite.write("second.prm", harness::bytesOf(harness::stampedOff(
                                harness::makeRecord("bob", "Budget", "", 20, 11, 2026, 8, 0, 0), 20,
                                11, 2026, 9, 0, 0)));
  // Unlike --by, a repeated --log adds up.
  const RunResult r = tallysum(with(
      {"summary", "--by", "name", "--use", "budget", "--log", "LOGS.PRM", "--log", "second.prm"},
      kNovember));
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // Bob gains the second log's hour, and the base of the shares grows to 57130 seconds: his 3601
  // are 6.3032 percent. The total time equals the previous test's only because BUD's hour drops
  // out as Bob's comes in.
  EXPECT_EQ(r.output,
            "NAME    ENTRIES      TIME  HOURS  % OF ALL\n"
            "ANN           2   2:36:10   2.60   16.4012\n"
            "BOB           3   1:00:01   1.00    6.3032\n"
            "CAROL         1   0:00:59   0.02    0.1033\n"
            "DAVE          1   8:00:00   8.00   50.4113\n"
            "M\u00DCLLER        1   2:00:00   2.00   12.6028\n"
            "TOTAL         8  13:37:10  13.62   85.8218\n");
}

TEST_F(SummaryCommandTest, CsvOfTheSummaryAndOfTheReport) {
  RunResult r =
      tallysum(with({"summary", "--by", "day", "--format", "csv", "-o", "bill.csv"}, kNovember));
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output, "");
  // The CSV has no total row, and days without entries are left out, while the zero-length entry
  // of 5 November keeps its row. On 10 November 59 and 361 seconds make 0:07:00.
  EXPECT_EQ(file("bill.csv"),
            "day,entries,time,hours,share_percent\r\n"
            "2026-11-03,1,2:30:09,2.50,16.8298\r\n"
            "2026-11-04,1,0:00:01,0.00,0.0019\r\n"
            "2026-11-05,1,0:00:00,0.00,0.0000\r\n"
            "2026-11-06,1,1:00:00,1.00,6.7252\r\n"
            "2026-11-10,2,0:07:00,0.12,0.7846\r\n"
            "2026-11-12,1,8:00:00,8.00,53.8016\r\n"
            "2026-11-30,1,2:00:00,2.00,13.4504\r\n");

  r = tallysum({"report", "--format", "csv", "-o", "entries.csv"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // Rows keep the order of the log, not of the dates, and names and uses keep their logged case.
  // Bob's end before his start gives 0 seconds, not a negative number. Quotes inside a comment are
  // doubled, and a comment starting with = gets a leading apostrophe so that a spreadsheet takes
  // it as text, not as a formula.
  EXPECT_EQ(
      file("entries.csv"),
      "name,use,log_on,log_off,seconds,hours,comment\r\n"
      "Ann,BUDGET,2026-11-03 09:00:00,2026-11-03 11:30:09,9009,2.5025,\"ledger, \"\"Q4\"\"\"\r\n"
      "Bob,BUDGET,2026-11-04 14:00:00,2026-11-04 14:00:01,1,0.0003,\r\n"
      "Bob,BUDGET,2026-11-05 12:00:00,2026-11-05 11:00:00,0,0.0000,back\r\n"
      "M\u00FCller,budget,2026-11-30 23:00:00,2026-12-01 01:00:00,7200,2.0000,"
      "\"\u00DCberstunden f\u00FCr \"\"Dezember\"\" \u00E0 la carte \u00B1\u00BD\"\r\n"
      "Ann,BUD,2026-11-06 09:00:00,2026-11-06 10:00:00,3600,1.0000,not budget\r\n"
      "Carol,BUDGET,2026-11-10 09:00:00,2026-11-10 09:00:59,59,0.0164,\r\n"
      "ANN,BUDGET,2026-11-10 09:00:00,2026-11-10 09:06:01,361,0.1003,'=1+2\r\n"
      "Dave,BUDGET,2026-11-12 08:00:00,2026-11-12 16:00:00,28800,8.0000,\r\n"
      "ANN,BUDGET,2026-12-01 09:00:00,2026-12-01 10:00:00,3600,1.0000,\r\n"
      "CAROL,Letters,2026-10-31 09:00:00,2026-10-31 09:15:00,900,0.2500,\r\n");
}

// A real spreadsheet program reads the files: each field lands in its own
// cell, quotes and commas of the comment, and the converted letters, intact.
TEST_F(SummaryCommandTest, ASpreadsheetOpensTheCsv) {
  ASSERT_EQ(tallysum({"report", "--format", "csv", "--name", "ann", "-o", "entries.csv"}).exitCode,
            0);
  ASSERT_EQ(
      tallysum({"summary", "--by", "name", "--use", "budget", "--format", "csv", "-o", "bill.csv"})
          .exitCode,
      0);
  for (const char* name : {"entries", "bill"}) {
    const std::string in = (suite.dir / (std::string(name) + ".csv")).string();
    const std::string out = (suite.dir / (std::string(name) + ".txt")).string();
    // ssconvert is Gnumeric's command-line converter. A bar as separator with quoting off shows
    // the bare cell contents, so a comma that had split a comment would appear as an extra bar.
    const std::string cmd =
        "LC_ALL=C.UTF-8 ssconvert --import-encoding=UTF-8 -O 'separator=| quoting-mode=never' " +
        harness::shellQuoted(in) + " " + harness::shellQuoted(out) + " >/dev/null 2>&1";
    // A missing ssconvert also ends the test here, since the shell then returns a nonzero status.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  // The stamps are read as dates, the times as times and the numbers as
  // numbers, which is how the program shows them back.
  EXPECT_EQ(file("entries.txt"),
            "name|use|log_on|log_off|seconds|hours|comment\r\n"
            "Ann|BUDGET|2026/11/03 09:00:00|2026/11/03 11:30:09|9009|2.5025|ledger, \"Q4\"\r\n"
            "Ann|BUD|2026/11/06 09:00:00|2026/11/06 10:00:00|3600|1|not budget\r\n"
            "ANN|BUDGET|2026/11/10 09:00:00|2026/11/10 09:06:01|361|0.1003|=1+2\r\n"
            "ANN|BUDGET|2026/12/01 09:00:00|2026/12/01 10:00:00|3600|1|\r\n");
  // 3.60 coming back as 3.6 and 0.00 as 0 shows number cells; text would have kept its zeros. No
  // range is given, so ANN's December hour is included: 9009 + 361 + 3600 seconds are 3:36:10.
  EXPECT_EQ(file("bill.txt"),
            "name|entries|time|hours|share_percent\r\n"
            "ANN|3|03:36:10|3.6|24.2294\r\n"
            "BOB|2|00:00:01|0|0.0019\r\n"
            "CAROL|1|00:00:59|0.02|0.1102\r\n"
            "DAVE|1|08:00:00|8|53.8016\r\n"
            "M\u00DCLLER|1|02:00:00|2|13.4504\r\n");
}

// The largest bar, BUDGET's, fills the 80 columns beside its figures; BUD's
// hour is 4.2 cells of it, drawn in eighths where the locale has them.
TEST_F(SummaryCommandTest, ChartToAFileIsEightyColumns) {
  // A block takes three bytes in UTF-8, so the fill constructor of std::string, which repeats a
  // single char, cannot build the bar.
  const auto blocks = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "\u2588";
    return s;
  };
  RunResult r = tallysum(with({"summary", "--by", "use", "--chart", "-o", "chart.txt"}, kNovember));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // Label 8, bar 53 and figures 19 columns make 80. BUD's bar is 3600 / 45430 * 53, about 4.2
  // cells: four full blocks and a quarter block, the nearest eighth. That fills five cells, hence
  // 53 - 5 spaces.
  EXPECT_EQ(file("chart.txt"), "BUD     " + blocks(4) + "\u258E" + std::string(53 - 5, ' ') +
                                   "   1:00:00   1.00 h\n" + "BUDGET  " + blocks(53) +
                                   "  12:37:10  12.62 h\n" + "TOTAL" + std::string(3 + 53, ' ') +
                                   "  13:37:10  13.62 h\n");

  // The C locale has no block characters, so bars are whole # cells and BUD's 4.2 becomes 4. The
  // same file name is used again: the old chart must be replaced, not appended to.
  r = tallysum(with({"summary", "--by", "use", "--chart", "-o", "chart.txt"}, kNovember), "C");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(file("chart.txt"), "BUD     " + std::string(4, '#') + std::string(53 - 4, ' ') +
                                   "   1:00:00   1.00 h\n" + "BUDGET  " + std::string(53, '#') +
                                   "  12:37:10  12.62 h\n" + "TOTAL" + std::string(3 + 53, ' ') +
                                   "  13:37:10  13.62 h\n");
}

TEST_F(SummaryCommandTest, BadArgumentsWriteNothing) {
  // Among these are a missing, an unknown and a doubled key, a date that does not exist, a fourth
  // --name, and options that belong to the other command or do not combine. In the second case the
  // -o added below follows the bare --by directly.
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
  for (std::vector<std::string> args : cases) {
    args.push_back("-o");
    args.push_back("out.txt");
    std::string all;
    for (const std::string& a : args) all += a + " ";
    SCOPED_TRACE(all);
    const RunResult r = tallysum(args);
    EXPECT_EQ(r.exitCode, 2);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(r.output.rfind("tallysum: ", 0), 0u) << r.output;
    // The first newline must also be the last character, so the message is exactly one line. For
    // empty output both sides would be npos; the prefix test above rules that out.
    EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << r.output;
    // The cases share one directory, so a file left by one would also fail those after it.
    EXPECT_FALSE(suite.exists("out.txt"));
  }
}

TEST_F(SummaryCommandTest, ALogThatCannotBeOpenedWritesNothing) {
  const RunResult r =
      tallysum({"summary", "--by", "name", "--log", "missing.prm", "-o", "out.txt"});
  // Status 1 tells a failure while running from the 2 of a bad command line.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.output.find("missing.prm"), std::string::npos) << r.output;
  EXPECT_FALSE(suite.exists("out.txt"));
}

}  // namespace
