// tallysum's batch command line, run as a user runs it: the headless twin
// with real files, never a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "harness.h"

namespace {

using harness::logOf;
using harness::makeRecord;
using harness::stampedOff;

// An office's log of two years.
std::vector<records::LogRecord> office() {
  // Times on the machine are 3909, 1800, 600 and 0 seconds, 6309 in all, and the percentages in
  // the tests below are shares of that sum, so a changed stamp changes them too. Each entry also
  // stands for a case: JOHN is the only one in 2025, MAJOR has an empty comment, Ann has a double
  // quote in hers, and Bob goes off at 12:00 before he came on at 13:00, which the report shows as
  // no times.
  return {
      stampedOff(makeRecord("JOHN", "BUDGET", "late shift", 5, 3, 2025, 9, 0, 0), 5, 3, 2025, 10, 5,
                 9),
      stampedOff(makeRecord("MAJOR", "GAMES", "", 6, 3, 2026, 9, 0, 0), 6, 3, 2026, 9, 30, 0),
      stampedOff(makeRecord("Ann", "Letters", "quote \" in it", 7, 3, 2026, 8, 0, 0), 7, 3, 2026, 8,
                 10, 0),
      stampedOff(makeRecord("Bob", "Budget", "back", 8, 3, 2026, 13, 0, 0), 8, 3, 2026, 12, 0, 0),
  };
}

// Late in 2026 on purpose: without --to a report stops at the end of the clock's year, so this
// date lets the three entries of 2026 in. An earlier year would drop them from the tests that give
// no dates.
const std::string kClock = "2026-12-20 10:00:00";

// Options for a run under the fixed clock. A test that needs another clock or an environment
// changes the returned value before the run.
harness::Options at(std::vector<std::string> args, std::string cwd = {}) {
  harness::Options o;
  o.args = std::move(args);
  o.clock = kClock;
  o.cwd = std::move(cwd);
  return o;
}

class TallysumBatch : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test and the log is written again here, so a test may
  // rename, damage or remove it without upsetting the next one.
  void SetUp() override { suite.write("LOGS.PRM", logOf(office())); }
  // Puts the command in front of the options, so callers pass only what follows "report". A cwd
  // such as "office" is a directory below suite.root, not below suite.dir where the log lies.
  harness::RunResult report(std::vector<std::string> args, std::string cwd = {}) {
    args.insert(args.begin(), "report");
    return suite.run("tallysum", "", at(std::move(args), std::move(cwd)));
  }
  std::string file(const std::string& name) const { return harness::readText(suite.dir / name); }
  harness::Suite suite;
};

// The report on standard output is pinned byte for byte, CRLF line ends included, and then the
// same report with -o must give the same bytes in the file and nothing on the output. The total is
// 3909 + 1800 + 600 + 0 = 6309 seconds, or 1:45:09, and being the whole log it is 100 per cent.
TEST_F(TallysumBatch, StandardOutputHoldsTheFileTargetsBytesAndNothingOfTheScreen) {
  const harness::RunResult r = report({});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output,
            "JOHN    | BUDGET  | 05 Mar 25 | Total  1: 5: 9 | late shift\r\n"
            "MAJOR   | GAMES   | 06 Mar 26 | Total  0:30: 0 | \r\n"
            "Ann     | Letters | 07 Mar 26 | Total  0:10: 0 | quote \" in it\r\n"
            "Bob     | Budget  | 08 Mar 26 | ** No Times ** | back\r\n"
            "TOTAL:  Hours: 1  Minutes: 45  Seconds: 9   100.0000  % of computer usage\r\n");
  EXPECT_TRUE(r.screens.empty()) << "the terminal was never opened";
  const harness::RunResult toFile = report({"-o", "REPORT.TXT"});
  EXPECT_EQ(toFile.exitCode, 0) << toFile.output;
  EXPECT_EQ(toFile.output, "");
  EXPECT_EQ(file("REPORT.TXT"), r.output);
}

// The percentage is the selected time over the time of the whole log, not of the selection: "jo"
// finds JOHN and MAJOR, 3909 + 1800 = 5709 seconds, and 5709 / 6309 is 90.4898 per cent. The match
// is anywhere in the word and in either case.
TEST_F(TallysumBatch, TheSearchOptionsAndTheDateRange) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> names;  // the entries listed, by name
    std::string total;               // the end of the TOTAL line
  };
  // Two kinds of search word must both match by default, so budget with bob lists Bob alone; with
  // option 5 one match is enough and JOHN comes in by his use. An empty --comment lists the
  // entries that have a comment, which leaves out MAJOR. Dates go with or without hyphens and both
  // ends of the range are included. An empty total here means that the figure is not checked.
  const Case kCases[] = {
      {{"--name", "jo"}, {"JOHN    ", "MAJOR   "}, "Hours: 1  Minutes: 35  Seconds: 9   90.4898"},
      {{"--name=a"}, {"MAJOR   ", "Ann     "}, "Hours: 0  Minutes: 40  Seconds: 0   38.0409"},
      {{"--use", "budget", "--name", "bob"},
       {"Bob     "},
       "Hours: 0  Minutes: 0  Seconds: 0    0.0000"},
      {{"--use", "budget", "--name", "bob", "--option", "5"}, {"JOHN    ", "Bob     "}, ""},
      {{"--comment", ""}, {"JOHN    ", "Ann     ", "Bob     "}, ""},
      {{"--comment", "LATE"}, {"JOHN    "}, ""},
      {{"--option", "2"}, {}, ""},  // uses looked for as NONE
      {{"--from", "2026-01-01"}, {"MAJOR   ", "Ann     ", "Bob     "}, "   38.0409"},
      {{"--from", "20260307", "--to", "2026-03-07"}, {"Ann     "}, ""},
      {{"--to", "20250305"}, {"JOHN    "}, ""},
      {{"--to", "20250304"}, {}, "Hours: 0  Minutes: 0  Seconds: 0    0.0000"},
      {{
           "--",
       },
       {"JOHN    ", "MAJOR   ", "Ann     ", "Bob     "},
       ""},
  };
  for (const Case& c : kCases) {
    const harness::RunResult r = report(c.args);
    std::string shown = c.args.empty() ? "" : c.args[0];
    ASSERT_EQ(r.exitCode, 0) << shown << r.output;
    // Collects the first eight characters of each line up to the TOTAL line. Names are padded to
    // that width, which is why the expected ones carry trailing blanks.
    std::vector<std::string> names;
    size_t at = 0;
    while (at < r.output.size() && r.output.compare(at, 6, "TOTAL:") != 0) {
      names.push_back(r.output.substr(at, 8));
      at = r.output.find("\r\n", at) + 2;
    }
    EXPECT_EQ(names, c.names) << shown;
    // With an empty c.total this still asks for a TOTAL line that ends in the usual words;
    // otherwise it ties the figures to the end of that line.
    EXPECT_NE(r.output.find(c.total + "  % of computer usage\r\n"), std::string::npos) << r.output;
  }
}

// With the clock in 2025 the default stop date is the end of that year, so JOHN of March 2025 is
// listed and MAJOR of March 2026 is not. No --to is given, since that would replace the default
// being tested.
TEST_F(TallysumBatch, TheStopDateIsTheEndOfTheCurrentYearByTheSuitesClock) {
  harness::Options o = at({"report"});
  o.clock = "2025-06-01 12:00:00";
  const harness::RunResult r = suite.run("tallysum", "", o);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output.substr(0, 4), "JOHN");
  EXPECT_EQ(r.output.find("MAJOR"), std::string::npos);
}

// The second log holds MAJOR's entry alone, so it appears twice, and the percentage is taken over
// both logs: 3600 / (6309 + 1800) is 44.3951. The names given to --log and -o are relative to
// "office", and the last check shows that the run left nothing there but the report.
TEST_F(TallysumBatch, SeveralLogsRelativeToTheStartDirectoryAreOneLog) {
  std::filesystem::create_directories(suite.root / "office");
  std::ofstream(suite.root / "office" / "a.prm", std::ios::binary)
      << harness::readText(suite.dir / "LOGS.PRM");
  const std::vector<uint8_t> second = harness::bytesOf(office()[1]);
  std::ofstream(suite.root / "office" / "b.prm", std::ios::binary)
      .write(reinterpret_cast<const char*>(second.data()),
             static_cast<std::streamsize>(second.size()));
  const harness::RunResult r =
      report({"--log", "a.prm", "--log=b.prm", "--name", "major", "-o", "out.txt"}, "office");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const std::string out = harness::readText(suite.root / "office" / "out.txt");
  EXPECT_EQ(out,
            "MAJOR   | GAMES   | 06 Mar 26 | Total  0:30: 0 | \r\n"
            "MAJOR   | GAMES   | 06 Mar 26 | Total  0:30: 0 | \r\n"
            "TOTAL:  Hours: 1  Minutes: 0  Seconds: 0   44.3951  % of computer usage\r\n");
  EXPECT_EQ(harness::filesIn(suite.root / "office"),
            (std::set<std::string>{"a.prm", "b.prm", "out.txt"}));
}

// One ledger named twice, by another path or through a link, is one bill.
TEST_F(TallysumBatch, ALedgerGivenTwiceIsCountedOnceWithAWarning) {
  std::filesystem::create_directories(suite.root / "pc1");
  std::filesystem::copy_file(suite.dir / "LOGS.PRM", suite.root / "pc1" / "LOGS.PRM");
  // The link's target is relative to the link's own directory, so it points to the copy in pc1 and
  // not to the log in suite.dir.
  std::filesystem::create_symlink("LOGS.PRM", suite.root / "pc1" / "link.prm");
  const std::string one = (suite.root / "pc1" / "LOGS.PRM").string();
  // Joining paths with / does not resolve the "..", so this stays a different string from the
  // first path.
  const std::string again = (suite.root / "pc1" / ".." / "pc1" / "LOGS.PRM").string();
  const std::string linked = (suite.root / "pc1" / "link.prm").string();
  std::ofstream(suite.dir / "LOGS.RAT") << "rate * * 60\n";
  struct Case {
    std::vector<std::string> args;
    std::string total;
  };
  // The expected text changes or repeats if the entry is counted twice: the report would come to
  // one hour and 0 minutes instead of 30 minutes, the summary would count 2 for MAJOR, and the
  // invoice would name him a second time.
  const std::vector<Case> cases = {
      {{"report", "--from", "2026-01-01", "--name", "major"}, "TOTAL:  Hours: 0  Minutes: 30"},
      {{"summary", "--by", "name", "--from", "2026-01-01", "--format", "csv"}, "MAJOR,1,"},
      {{"invoice", "--use", "games", "--from", "2026-01-01", "--to", "2026-12-31", "--rates",
        "--format", "csv"},
       "MAJOR"},
  };
  for (const Case& c : cases) {
    for (const std::string& second : {again, linked}) {
      std::vector<std::string> args = c.args;
      for (const std::string& log : {one, second}) {
        args.push_back("--log");
        args.push_back(log);
      }
      const harness::RunResult r = suite.run("tallysum", "", at(args));
      EXPECT_EQ(r.exitCode, 0) << c.args[0] << ": " << r.output;
      EXPECT_NE(r.output.find("tallysum: " + c.args[0] + ": " + second + " is the same log as " +
                              one + ": read once\n"),
                std::string::npos)
          << r.output;
      EXPECT_NE(r.output.find(c.total), std::string::npos) << c.args[0] << ": " << r.output;
      const size_t first = r.output.find(c.total);
      EXPECT_EQ(r.output.find(c.total, first + 1), std::string::npos)
          << c.args[0] << " counted the ledger twice: " << r.output;
    }
  }
}

// No --log is given, so the program must find its own log although the name on disk is in small
// letters and the run starts in another directory. Ann's 600 seconds of 6309 give the 9.5102 per
// cent.
TEST_F(TallysumBatch, TheSuitesLogIsFoundInAnyCaseFromAnyDirectory) {
  std::filesystem::rename(suite.dir / "LOGS.PRM", suite.dir / "logs.prm");
  std::filesystem::create_directories(suite.root / "work");
  const harness::RunResult r = report({"--format", "long", "--name", "ann"}, "work");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output,
            "Name - Ann     | Use - Letters | Com - quote \" in it\r\n"
            "      On  - 07 Mar 2026 08:00:00   OFF - 07 Mar 2026 08:10:00\r\n"
            "TOTAL:  Hours: 0  Minutes: 10  Seconds: 0    9.5102  % of computer usage\r\n");
}

// The entry has no off stamp and lies in LOGS.TMP, the file that "who" lists from. Padding by
// bytes would put the next column two places too far left, as the name takes eight bytes but six
// columns. In a literal like this the letter after a \x escape must not be a hex digit, or the
// compiler takes it into the escape.
TEST_F(TallysumBatch, WhoKeepsItsColumnsForANameOutsideAscii) {
  // "Jérôme" in code page 437: eight bytes on the terminal, six columns.
  suite.write("LOGS.TMP",
              harness::bytesOf(makeRecord("J\x82r\x93me", "GAMES", "", 20, 12, 2026, 9, 0, 0)));
  const harness::RunResult r = suite.run("tallysum", "", at({"who"}));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const size_t use = r.output.find("GAMES");
  ASSERT_NE(use, std::string::npos) << r.output;
  // The text between the start of the line and the use. Had the use been on the first line, rfind
  // would give npos, and the unsigned arithmetic wraps round to position 0 and length use, so that
  // case needs no branch.
  const std::string before =
      r.output.substr(r.output.rfind('\n', use) + 1, use - r.output.rfind('\n', use) - 1);
  EXPECT_NE(before.find("J\xc3\xa9r\xc3\xb4me"), std::string::npos) << r.output;
  size_t columns = 0;
  // Counts characters, not bytes: a UTF-8 continuation byte has 10 as its top two bits and is
  // skipped. The two bytes C3 A9 count once, for C3.
  for (const char c : before) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  EXPECT_EQ(columns, 12u + 9u) << r.output;
}

// Exit code 2 stands for a bad command line, against 1 for a log or output that fails. Each case
// must give one line of message, and after all of them the older report, the log and the list of
// files are checked to be as they were.
TEST_F(TallysumBatch, BadArgumentsWriteNothingAndExitWith2) {
  const std::string kept = "an older report\r\n";
  std::ofstream(suite.dir / "REPORT.TXT") << kept;
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // 65537 is one more than 65536, so a number cut to 16 bits would become 1 and pass as a valid
  // option. The 30th of February has the right form but is no day of the calendar. The refusal of
  // the suite's names goes by the name in any case and not by the file being there: logs.cnf does
  // not exist in this directory. The last case spells the log's path in two ways.
  const Case kCases[] = {
      {{"--name", "a", "--name", "b", "--name", "c", "--name", "d"}, "at most three --name"},
      {{"--use", "a", "--use", "b", "--use", "c", "--use", "d"}, "at most three --use"},
      {{"--option", "14"}, "--option takes a number from 0 to 13"},
      {{"--option", "65537"}, "--option takes a number from 0 to 13"},
      {{"--option", "x"}, "--option takes a number from 0 to 13"},
      {{"--from", "2026-02-30"}, "--from takes a date"},
      {{"--to", "26-12-20"}, "--to takes a date"},
      {{"--from", "2026-12-21", "--to", "2026-12-20"}, "--from is after --to"},
      {{"--format", "wide"}, "report: unknown --format 'wide' (short, long, dif, csv)"},
      {{"--format", "dif", "--encoding", "cp850"},
       "report: --encoding takes cp437, latin1 or utf8, not 'cp850'"},
      {{"--encoding", "latin1"}, "report: --encoding is for --format dif"},
      {{"--format", "csv", "--encoding", "utf8"}, "report: --encoding is for --format dif"},
      {{"--colour"}, "unknown option '--colour'"},
      {{"--name"}, "option '--name' needs a value"},
      {{"extra"}, "unexpected argument 'extra'"},
      // The suite's own files are never written over, each for its reason.
      {{"-o", "LOGS.PRM"}, "LOGS.PRM: is the log being read"},
      {{"-o", "logs.cnf"}, "logs.cnf: is one of TALLIX's own files"},
      {{"-o", "Logs.Tmp"}, "is one of TALLIX's own files"},
      {{"-o", "LOGS1.BAT"}, "is one of TALLIX's own files"},
      {{"-o", "tallysum"}, "is one of TALLIX's own files"},
      {{"--log", "../LOGS/LOGS.PRM", "-o", "../LOGS/../LOGS/logs.prm"}, "is the log being read"},
  };
  for (const Case& c : kCases) {
    std::vector<std::string> args = c.args;
    // The output option goes in front, not at the end: behind a lone --name it would be taken as
    // that option's value, and the missing value would never be noticed. Cases with their own -o
    // keep it, as that is what they test.
    if (std::find(args.begin(), args.end(), "-o") == args.end())
      args.insert(args.begin(), {"-o", "REPORT.TXT"});
    const harness::RunResult r = report(args);
    EXPECT_EQ(r.exitCode, 2) << c.message << ": " << r.output;
    // rfind with position 0 can match only at the start, so this asks whether the output begins
    // with the text. The same form is used further down.
    EXPECT_EQ(r.output.rfind("tallysum: ", 0), 0u) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
  }
  EXPECT_EQ(file("REPORT.TXT"), kept);
  EXPECT_EQ(suite.read("LOGS.PRM"), logOf(office()));
  // log-in, log-off and tallysum belong to the suite's directory itself. An exact set also catches
  // a work file left behind or a new file made under one of the refused names.
  EXPECT_EQ(harness::filesIn(suite.dir),
            (std::set<std::string>{"LOGS.PRM", "REPORT.TXT", "log-in", "log-off", "tallysum"}));

  // The clock comes from the environment and not from an option, yet a value that is no date and
  // time is treated as a bad argument, and the message names the variable to correct.
  harness::Options badClock = at({"report"});
  badClock.clock = "yesterday";
  const harness::RunResult r = suite.run("tallysum", "", badClock);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.output.find("TALLIX_CLOCK"), std::string::npos) << r.output;

  const harness::RunResult unknown = suite.run("tallysum", "", at({"reprot"}));
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_NE(unknown.output.find("unknown command 'reprot'"), std::string::npos);
}

// The log holds code page 437, the command line the locale's UTF-8: a word
// typed in the shell finds what the menus find.
TEST_F(TallysumBatch, WordsOfTheCommandLineAreLookedForInCodePage437) {
  suite.write(
      "LOGS.PRM",
      logOf({stampedOff(makeRecord("J\x94RG", "B\x81RO", "f\x81r M\x81ller", 5, 3, 2026, 9, 0, 0),
                        5, 3, 2026, 10, 0, 0),
             stampedOff(makeRecord("ANN", "BURO", "fur Muller", 6, 3, 2026, 9, 0, 0), 6, 3, 2026, 9,
                        30, 0)}));
  // The locale is set for the program under test, because the outcome depends on how it decodes
  // its arguments. Left to the machine, it could differ from one to the next.
  const std::pair<std::string, std::string> kUtf8 = {"LC_ALL", "C.UTF-8"};
  struct Case {
    std::vector<std::string> args;
    std::string first;  // the first entry's name
  };
  const Case kCases[] = {
      {{"report", "--comment", "\u00fc"}, "J\x94RG"},
      {{"report", "--comment", "M\u00fcller"}, "J\x94RG"},
      {{"report", "--name", "j\u00f6"}, "J\x94RG"},
      {{"report", "--use", "B\u00fc"}, "J\x94RG"},
      {{"report", "--comment", "Muller"}, "ANN"},
      {{"summary", "--by", "name", "--comment", "\u00fc"}, "J\u00d6RG"},  // the terminal's UTF-8
  };
  for (const Case& c : kCases) {
    harness::Options o = at(c.args);
    o.env = {kUtf8};
    const harness::RunResult r = suite.run("tallysum", "", o);
    EXPECT_EQ(r.exitCode, 0) << c.args[2] << r.output;
    if (c.args[0] == "report") {
      EXPECT_EQ(r.output.substr(0, c.first.size()), c.first) << c.args[2] << r.output;
      // One entry and the TOTAL line, so exactly one of the two entries was found.
      EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 2) << c.args[2] << r.output;
    } else {
      EXPECT_NE(r.output.find(c.first), std::string::npos) << r.output;
      EXPECT_EQ(r.output.find("ANN"), std::string::npos) << r.output;
    }
  }
  // A character the log cannot hold, or bytes that are no UTF-8: a bad argument.
  for (const std::string& word :
       {std::string("\u20ac"), std::string("M\x81ller"), std::string("a\tb")}) {
    for (const char* option : {"--comment", "--name", "--use"}) {
      harness::Options o = at({"report", option, word});
      o.env = {kUtf8};
      const harness::RunResult r = suite.run("tallysum", "", o);
      EXPECT_EQ(r.exitCode, 2) << option << r.output;
      // The message must name the option that held the word, so that with several options the user
      // knows which one to change.
      EXPECT_EQ(r.output.rfind(std::string("tallysum: report: ") + option + " '", 0), 0u)
          << r.output;
      EXPECT_NE(r.output.find("code page 437"), std::string::npos) << r.output;
      EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    }
  }
}

// A record whose length bytes run past their fields: the NULs and control
// bytes they take in reach no report as such.
TEST_F(TallysumBatch, ADamagedRecordWritesNoControlBytes) {
  std::vector<uint8_t> log =
      logOf({stampedOff(makeRecord("AB", "CD", "ok", 5, 3, 2026, 9, 0, 0), 5, 3, 2026, 9, 0, 5)});
  log[0] = 200;    // name length
  log[23] = 255;   // use length
  log[32] = 255;   // comment length
  // The comment's text starts at offset 33, so "ok" takes 33 and 34. Offset 36 is beyond the true
  // end and comes in only through the false length.
  log[36] = 0x0C;  // a form feed in the comment
  suite.write("LOGS.PRM", log);
  for (const char* format : {"short", "long", "dif"}) {
    const harness::RunResult r = report({"--format", format, "-o", "REPORT.TXT"});
    ASSERT_EQ(r.exitCode, 0) << format << r.output;
    const std::string text = file("REPORT.TXT");
    ASSERT_NE(text.find("ok"), std::string::npos) << format << text;
    for (size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      // A CR or LF is accepted only as half of a CR LF pair. One that stands alone came out of the
      // damaged record and fails the check like any other byte below 32.
      const bool lineEnd = (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ||
                           (c == '\n' && i > 0 && text[i - 1] == '\r');
      EXPECT_TRUE(c >= 32 || lineEnd) << format << ": byte " << int(c) << " at " << i;
    }
  }
}

// A report ended by a signal half-way: nothing is left beside the target
// (the work file, the only file a report writes, the DIF too), and the
// target is as it was.
TEST_F(TallysumBatch, ASignalEndingAReportLeavesNoFileBesideTheTarget) {
  // A long report: a large log read many times over as one log.
  const std::vector<uint8_t> entry = harness::bytesOf(office()[1]);
  // The report must still be writing when the signal arrives, and so the log is large. A small one
  // could be finished before the wait below has seen the work file.
  std::vector<uint8_t> big;
  for (int i = 0; i < 100000; ++i) big.insert(big.end(), entry.begin(), entry.end());
  const std::string log = (suite.root / "big.prm").string();
  std::ofstream(log, std::ios::binary)
      .write(reinterpret_cast<const char*>(big.data()), static_cast<std::streamsize>(big.size()));
  const std::string kept = "an older report\r\n";
  std::ofstream(suite.dir / "REPORT.TXT") << kept;
  // This run comes before the directory is listed. The program is started by its path further
  // down, without suite.run, and must already be there; files that appeared later would also be
  // mistaken for the work file.
  ASSERT_EQ(report({"--name", "nobody"}).exitCode, 0);  // tallysum is in place
  const std::set<std::string> before = harness::filesIn(suite.dir);

  for (const char* format : {"short", "dif"}) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGPIPE}) {
      // Started directly because the test needs the process id while the report is still being
      // written. The environment that tells the program where its drive is and what time it has
      // must therefore be given by hand.
      harness::Launch how;
      how.program = suite.dir / "tallysum";
      how.args = {"report", "--format", format, "-o", "REPORT.TXT"};
      for (int i = 0; i < 60; ++i) how.args.insert(how.args.end(), {"--log", log});
      how.env = {{"TALLIX_DRIVES", "C=" + suite.root.string()}, {"TALLIX_CLOCK", kClock}};
      how.cwd = suite.dir;
      // A signal that is ignored stays ignored across exec. A test runner that ignores SIGHUP or
      // SIGPIPE would hand that on, and the report would not be ended by them.
      how.defaultSignals = true;
      const pid_t pid = harness::launch(how);
      ASSERT_GT(pid, 0);
      // Signalled once the work file is there.
      const size_t writing = before.size() + 1;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      // Waits for one file more than before, looking every millisecond. The deadline keeps a
      // program that never gets that far from hanging the tests; the check after the loop then
      // reports it.
      while (harness::filesIn(suite.dir).size() < writing &&
             std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      EXPECT_EQ(harness::filesIn(suite.dir).size(), writing) << format << " is writing";
      kill(pid, signal);
      // An end by a signal is given as 128 plus its number, as a shell does: 143 for SIGTERM,
      // which is 15. An ordinary exit code would show that the program swallowed the signal after
      // cleaning up.
      EXPECT_EQ(harness::waitExit(pid), 128 + signal) << format << " ended by the signal";
      EXPECT_EQ(harness::filesIn(suite.dir), before) << format << ", signal " << signal;
      EXPECT_EQ(file("REPORT.TXT"), kept) << format << ", signal " << signal;
    }
  }
}

TEST_F(TallysumBatch, HelpOfEitherCommandIsTheUsageText) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"report", "--help"}, {"summary", "--by", "name", "--help"}}) {
    const harness::RunResult r = suite.run("tallysum", "", at(args));
    EXPECT_EQ(r.exitCode, 0) << args[0] << r.output;
    EXPECT_EQ(r.output.rfind("Usage: tallysum\n", 0), 0u) << args[0] << r.output;
  }
}

// One good log before the bad one does not help: the report is given up as a whole, with exit code
// 1, and the older report keeps its contents. The last part takes away the default log, where the
// message names LOGS.PRM although the user typed no name.
TEST_F(TallysumBatch, ALogThatCannotBeOpenedWritesNothing) {
  const std::string kept = "an older report\r\n";
  std::ofstream(suite.dir / "REPORT.TXT") << kept;
  std::filesystem::create_directories(suite.dir / "adir");
  for (const char* log : {"missing.prm", "adir"}) {
    const harness::RunResult r = report({"--log", "LOGS.PRM", "--log", log, "-o", "REPORT.TXT"});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_EQ(r.output.rfind(std::string("tallysum: ") + log + ": ", 0), 0u) << r.output;
    EXPECT_EQ(file("REPORT.TXT"), kept);
  }
  const harness::RunResult r = report({"--log", "missing.prm"});
  EXPECT_EQ(r.output, "tallysum: missing.prm: File not found\n");
  std::filesystem::remove(suite.dir / "LOGS.PRM");
  const harness::RunResult noLog = report({});
  EXPECT_EQ(noLog.exitCode, 1);
  EXPECT_NE(noLog.output.find("LOGS.PRM: File not found"), std::string::npos) << noLog.output;
}

// Opening a FIFO for reading normally waits for a writer, so a program that did not look at the
// kind first would hang here, and /dev/null would read like an empty log. Both commands must
// refuse with the same words and leave no output file.
TEST_F(TallysumBatch, ALogThatIsNoFileIsSaidWhatItIs) {
  ASSERT_EQ(::mkfifo((suite.dir / "pipe.prm").c_str(), 0600), 0);
  std::filesystem::create_directories(suite.dir / "adir");
  struct Case {
    std::string log, kind;
  };
  const Case kCases[] = {
      {"pipe.prm", "a pipe (FIFO)"}, {"/dev/null", "a device"}, {"adir", "a directory"}};
  for (const Case& c : kCases) {
    // The arguments are taken by value, as the options are added to them below and the list's own
    // elements are constant.
    for (std::vector<std::string> args : {std::vector<std::string>{"report"},
                                          std::vector<std::string>{"summary", "--by", "name"}}) {
      SCOPED_TRACE(c.log + " " + args[0]);
      args.insert(args.end(), {"--log", c.log, "-o", "OUT.TXT"});
      const harness::RunResult r = suite.run("tallysum", "", at(args));
      EXPECT_EQ(r.exitCode, 1) << r.output;
      EXPECT_EQ(r.output, "tallysum: " + c.log + ": is " + c.kind +
                              ", not a file; save the log to a file and name that\n");
      EXPECT_FALSE(std::filesystem::exists(suite.dir / "OUT.TXT"));
    }
  }
}

// Goes through the ways an output can fail, or must not fail, and each has its own message. Exit
// code 1 is expected, not 2, since the command line itself is in order.
TEST_F(TallysumBatch, AnOutputThatCannotBeWrittenLeavesNoHalfFile) {
  const harness::RunResult r = report({"-o", "no/such/dir/REPORT.TXT"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.output.find("no/such/dir/REPORT.TXT: Path not found"), std::string::npos) << r.output;
  // A full device: nothing fits.
  const harness::RunResult full = report({"-o", "/dev/full"});
  EXPECT_EQ(full.exitCode, 1);
  EXPECT_NE(full.output.find("/dev/full: Disk write error"), std::string::npos) << full.output;
  // A device is written, never replaced.
  const harness::RunResult null = report({"-o", "/dev/null"});
  EXPECT_EQ(null.exitCode, 0) << null.output;
  // A FIFO that nobody reads is an error at once, not a wait without end.
  ASSERT_EQ(::mkfifo((suite.dir / "fifo").c_str(), 0600), 0);
  // Opening a FIFO for writing waits for a reader by default, so without a check this run would
  // never return. The FIFO must also still be one afterwards, not replaced by a plain file.
  const harness::RunResult fifo = report({"-o", "fifo"});
  EXPECT_EQ(fifo.exitCode, 1) << fifo.output;
  EXPECT_EQ(fifo.output, "tallysum: fifo: nobody reads FIFO fifo\n");
  EXPECT_TRUE(std::filesystem::is_fifo(suite.dir / "fifo"));
  // A name that fits the system but leaves no room for a work file beside
  // it is written all the same; one longer than the system allows is too long.
  const std::string longest(255, 'r');
  const harness::RunResult fits = report({"-o", longest});
  EXPECT_EQ(fits.exitCode, 0) << fits.output;
  EXPECT_TRUE(std::filesystem::exists(suite.dir / longest));
  const harness::RunResult tooLong = report({"-o", longest + "r"});
  EXPECT_EQ(tooLong.exitCode, 1);
  EXPECT_NE(tooLong.output.find(": File name too long"), std::string::npos) << tooLong.output;
}

// The DIF file read by a real spreadsheet program: gnumeric's ssconvert
// turns it into CSV, which holds the selected rows.
TEST_F(TallysumBatch, ASpreadsheetReadsTheDifFile) {
  const harness::RunResult r =
      report({"--format", "dif", "--from", "2026-01-01", "-o", "REPORT.DIF"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::string dif = file("REPORT.DIF");
  // The count is 2, for MAJOR and Ann, although the converted file below has three rows, the first
  // being the headings.
  EXPECT_NE(dif.find("TUPLES\r\n0,2\r\n"), std::string::npos) << "Bob has no time: no row";
  // Checked before the conversion, which adds report.csv to the same directory.
  EXPECT_EQ(harness::filesIn(suite.dir),
            (std::set<std::string>{"LOGS.PRM", "REPORT.DIF", "log-in", "log-off", "tallysum"}))
      << "no temporary file is left";
  // Both paths are quoted for the shell, as the test directory may hold characters that the shell
  // would split or expand. The converter's own messages are thrown away and only its exit status
  // counts.
  const std::string command =
      "ssconvert " + harness::shellQuoted((suite.dir / "REPORT.DIF").string()) + " " +
      harness::shellQuoted((suite.dir / "report.csv").string()) + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0)
      << "ssconvert (gnumeric) is installed by the test command";
  const std::string csv = harness::readText(suite.dir / "report.csv");
  std::vector<std::string> rows;
  for (size_t at = 0; at < csv.size();) {
    const size_t end = csv.find('\n', at);
    rows.push_back(csv.substr(at, end - at));
    // A last line without a newline ends the loop too: find gives npos, and moving to the size of
    // the text stops it.
    at = end == std::string::npos ? csv.size() : end + 1;
  }
  ASSERT_EQ(rows.size(), 3u) << csv;
  EXPECT_EQ(rows[0], "Name,Use,Date,\"   Hr\",\"   Mi\",\"   Se\",\"  Comment\"");
  EXPECT_EQ(rows[1], "\"MAJOR   \",\"GAMES   \",2026/03/06,0,30,0,");
  // The quote inside the comment keeps the row whole: seven columns.
  EXPECT_EQ(rows[2].substr(0, 37), "\"Ann     \",\"Letters \",2026/03/07,0,10");
  EXPECT_NE(rows[2].find("quote"), std::string::npos);
  EXPECT_NE(rows[2].find("in it"), std::string::npos);

  const harness::RunResult toStdout = report({"--format", "dif", "--from", "2026-01-01"});
  EXPECT_EQ(toStdout.output, dif);
}

// The same bytes of code page 437 in each encoding; what Latin-1 lacks is a
// ? and counted on standard error.
TEST_F(TallysumBatch, DifEncodings) {
  suite.write("LOGS.PRM", logOf({stampedOff(makeRecord("M\x81LLER", "CAF\x90", "\xDA\xC4 \x82t\x82",
                                                       7, 3, 2026, 8, 0, 0),
                                            7, 3, 2026, 8, 10, 0)}));
  // The first two characters of the comment are box drawing signs, which Latin-1 lacks, so they
  // become two question marks and a warning with the count 2, while the accented letters are
  // converted. The run still succeeds, since the loss is reported and not an error.
  const struct {
    const char* encoding;
    std::string name, comment, warning;
  } kCases[] = {
      {"cp437", "M\x81LLER", "\xDA\xC4 \x82t\x82", ""},
      {"latin1", "M\xFCLLER", "?? \xE9t\xE9",
       "tallysum: report: 2 characters that latin1 lacks written as ?\n"},
      {"utf8", "M\u00FCLLER", "\u250C\u2500 \u00E9t\u00E9", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.encoding);
    const harness::RunResult r =
        report({"--format", "dif", "--encoding", c.encoding, "-o", "REPORT.DIF"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, c.warning);
    const std::string dif = file("REPORT.DIF");
    // The name is padded to eight characters, not bytes: six letters and two blanks in all three
    // encodings, though the UTF-8 form takes nine bytes.
    EXPECT_NE(dif.find("1,0\r\n\"" + c.name + "  \"\r\n"), std::string::npos) << dif;
    // The comment is the last cell, so the end marks of the file follow it directly. Matching them
    // together shows that nothing was added after the text.
    EXPECT_NE(dif.find("1,0\r\n\"" + c.comment + "\"\r\n-1,0\r\nEOD\r\n"), std::string::npos)
        << dif;
  }
}

}  // namespace
