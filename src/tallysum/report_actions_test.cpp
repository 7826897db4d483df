/*
 * Plays scripted keys through TALLYSUM's screen, file, DIF and printer report actions, then checks
 * both the screens they showed and the files they left. A test puts a log into the LOGS directory
 * of a temporary base, run() hands keys and action to test_action::runAction, and snapshots taken
 * at the {snap ...} marks are looked up by label. The keys have to match what the action reads,
 * one by one, up to the key that answers its last wait. The closing test calls the drive and path
 * prompts directly, without a report around them.
 */
#include "tallysum/report_actions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "logs/test_records.h"
#include "platform/test_support.h"
#include "screens/directories.h"
#include "tallysum/program.h"
#include "tallysum/test_action.h"

namespace tallysum {
namespace {

namespace fs = std::filesystem;
using logs::test_records::Entry;
// A pause of the person typing: a key typed later is not waiting when the
// file name dialog drops a waiting one.
const std::string kIdle = "{idle}";

// Logs on at 9:00:00 and off at 9:30:00 on the given day of March 2026. Each such entry is worth
// half an hour, and the expected totals rest on that: two entries make 1 hour, 40 make 20 hours.
Entry entry(const std::string& name, int day, const std::string& comment = "") {
  return {name, "BUDGET", comment, day, 3, 2026, 9, 0, 0, day, 3, 2026, 9, 30, 0};
}

// The LOGS directory made here is the one runAction names as the suite directory and makes current
// as C:\LOGS, so a bare file name typed in a script lands in suite().
class ReportActions : public platform::test_support::TempDirectoryTest {
 protected:
  void SetUp() override {
    makeBase("tallix-actions");
    fs::create_directories(suite());
  }
  fs::path suite() const { return fs::path(base) / "LOGS"; }
  void writeLog(const std::vector<Entry>& entries, const std::string& name = "LOGS.PRM") {
    const std::vector<uint8_t> bytes = logs::test_records::logOf(entries);
    // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
    // before an action opens it. The name may hold a subdirectory, but that has to exist already.
    std::ofstream(suite() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  // A missing file reads as an empty string. A check that some text is absent therefore needs
  // another one beside it that proves the file is there.
  std::string read(const std::string& name) const {
    std::ifstream in(suite() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Lists one level, subdirectories and links included under their own names. Comparing the whole
  // set also catches a file that should not have been left behind.
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(suite()))
      names.insert(e.path().filename().string());
    return names;
  }
  test_action::Run run(const std::string& keys, const std::function<void(TotalsSettings&)>& action,
                       const std::vector<std::pair<std::string, std::string>>& env = {}) {
    // runAction appends a snapshot "done" to the keys. An action that returns with keys still
    // unread leaves them standing before that snapshot, so it is missing and the check fails.
    test_action::Run r = test_action::runAction(base, keys, action, env);
    EXPECT_TRUE(r.find("done") != nullptr) << "the action did not end where the keys did";
    return r;
  }
};

// Screen rows as text (code page 437 bytes).
std::string row(const test_action::Screen& s, int y) {
  // y counts from 1 as on the screen, so row 25 is rows[24]; 0 is out of range.
  return s.rows[static_cast<size_t>(y - 1)];
}

TEST_F(ReportActions, AScreenReportPausesEverySixteenEntriesAndAtSignRunsThrough) {
  std::vector<Entry> entries;
  // The day stays within 1 to 28: entry 27 falls on the 28th, entry 28 on the 1st again. The dates
  // thus do not rise with the numbers, while the pages are expected in the order of the log.
  for (int i = 1; i <= 40; ++i) entries.push_back(entry("N" + std::to_string(i), 1 + i % 28));
  writeLog(entries);
  // The blank answers the pause after entry 16, "@" the one after entry 32, and x the wait below
  // the TOTAL line. Without "@" the last eight entries would come up as a page of their own.
  const test_action::Run r = run("{snap page1} {snap page2}@{snap rest}x", reportToScreen);
  const test_action::Screen* page1 = r.find("page1");
  // find gives null for a label that was never reached. ASSERT ends the test here, before the
  // pointer is used.
  ASSERT_NE(page1, nullptr);
  EXPECT_EQ(row(*page1, 1).substr(0, 8), "N1      ");
  EXPECT_EQ(row(*page1, 16).substr(0, 8), "N16     ");
  // Sixteen entries fill rows 1 to 16, which puts the pause line in row 17 and leaves the status
  // panel its place from row 21 down.
  EXPECT_EQ(row(*page1, 17).substr(0, 27), "Press any key to continue  ");
  EXPECT_EQ(row(*page1, 21).substr(0, 19), "Search Name: 1st - ") << page1->dump();
  const test_action::Screen* page2 = r.find("page2");
  ASSERT_NE(page2, nullptr);
  EXPECT_EQ(row(*page2, 1).substr(0, 8), "N17     ") << page2->dump();
  // After "@": no pause and no status panel; the TOTAL line and the wait.
  const test_action::Screen* rest = r.find("rest");
  ASSERT_NE(rest, nullptr);
  EXPECT_TRUE(rest->contains("N40     | BUDGET")) << rest->dump();
  EXPECT_TRUE(rest->contains("TOTAL:  Hours: 20  Minutes: 0  Seconds: 0   100.0000"));
  EXPECT_TRUE(rest->contains("Press any key to continue "));
  EXPECT_FALSE(rest->contains("Search Name:"));
}

TEST_F(ReportActions, AFileReportIsTheBatchReportAndReplacesAnOlderOne) {
  writeLog({entry("ANN", 5, "first"), entry("BOB", 6)});
  // Longer than the new report on purpose: were the file written over without being cut to length,
  // the tail of the old text would show in the exact comparison below.
  std::ofstream(suite() / "REPORT.TXT")
      << "old contents, longer than the new report will be......."
         ".........................................................";
  // The name is typed in lower case while the file is REPORT.TXT. The listing at the end shows
  // that the existing file was taken and no second one made beside it.
  const test_action::Run r = run(kIdle + "report.txt\n{snap end}x", reportToFile);
  EXPECT_EQ(read("REPORT.TXT"),
            "ANN     | BUDGET  | 05 Mar 26 | Total  0:30: 0 | first\r\n"
            "BOB     | BUDGET  | 06 Mar 26 | Total  0:30: 0 | \r\n"
            "TOTAL:  Hours: 1  Minutes: 0  Seconds: 0   100.0000  % of computer usage\r\n");
  EXPECT_EQ(files(), (std::set<std::string>{"LOGS.PRM", "REPORT.TXT"}));
}

// No log is written here, so both actions stop at the prompt for it. The files under the target
// names have to keep their contents, which fails if a target is emptied before the log is found.
TEST_F(ReportActions, ExitAtTheLogPromptWritesNothing) {
  std::ofstream(suite() / "REPORT.TXT") << "kept";
  std::ofstream(suite() / "REPORT.DIF") << "kept too";
  // For the file report REPORT is the full name; for the DIF export it is the base name of
  // REPORT.DIF, which exists.
  for (auto* action : {reportToFile, exportDif}) {
    const test_action::Run r = run(kIdle + "REPORT\n{snap prompt}x", action);
    const test_action::Screen* prompt = r.find("prompt");
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(prompt->contains("LOGS.PRM File Not found.")) << prompt->dump();
  }
  // Typed in full this time, so that the file report is aimed at the existing REPORT.TXT.
  const test_action::Run r = run(kIdle + "REPORT.TXT\nx", reportToFile);
  EXPECT_EQ(read("REPORT.TXT"), "kept");
  EXPECT_EQ(read("REPORT.DIF"), "kept too");
  // Neither a file REPORT nor a temporary file of the export may be left.
  EXPECT_EQ(files(), (std::set<std::string>{"REPORT.DIF", "REPORT.TXT"}));
}

TEST_F(ReportActions, TheLogIsFoundAfterANewPath) {
  fs::create_directories(suite() / "OLD");
  // Only OLD holds a log, so the search in C:\LOGS fails and leads to the prompt. The report is
  // then expected in OLD as well: the bare name OUT.TXT is resolved after the path has changed.
  writeLog({entry("ANN", 5)}, "OLD/LOGS.PRM");
  // RETURN keeps the drive; then the path of the log.
  const test_action::Run r = run(kIdle + "OUT.TXT\n\nOLD\nx", reportToFile);
  EXPECT_NE(read("OLD/OUT.TXT").find("ANN     | BUDGET  | 05 Mar 26"), std::string::npos);
}

TEST_F(ReportActions, TheSuitesFilesAreRefusedInAFrame) {
  writeLog({entry("ANN", 5)});
  // Kept to prove at the end that none of the refused targets touched the log.
  const std::string log = read("LOGS.PRM");
  // Of these names only LOGS.PRM exists in the directory; the other three must be refused by name
  // alone, whatever their case.
  const std::pair<const char*, const char*> kRefused[] = {
      {"logs.prm", "is the log being read"},
      {"LOGS.CNF", "is one of TALLIX's own files"},
      {"logs.tmp", "is one of TALLIX's own files"},
      {"LOGS1.BAT", "is one of TALLIX's own files"},
  };
  for (const auto& [name, reason] : kRefused) {
    const test_action::Run r = run(kIdle + name + "\n{snap refused}x", reportToFile);
    const test_action::Screen* refused = r.find("refused");
    ASSERT_NE(refused, nullptr) << name;
    EXPECT_TRUE(refused->contains(reason)) << refused->dump();
  }
  // A FIFO that no program reads, as a report or as a DIF target.
  ASSERT_EQ(mkfifo((suite() / "PIPE.TXT").c_str(), 0600), 0);
  // Opening a FIFO for writing normally blocks until a reader comes, so an action that did so
  // would hang the test instead of failing it.
  ASSERT_EQ(mkfifo((suite() / "PIPE.DIF").c_str(), 0600), 0);
  for (auto* action : {reportToFile, exportDif}) {
    // One typed name serves both: the export replaces the extension and aims at PIPE.DIF. The text
    // looked for stops at "PIPE." to fit either.
    const test_action::Run r = run(kIdle + "PIPE.TXT\n{snap refused}x", action);
    ASSERT_NE(r.find("refused"), nullptr);
    EXPECT_TRUE(r.find("refused")->contains("nobody reads FIFO PIPE."))
        << r.find("refused")->dump();
  }
  // Removed so that the listing at the end can demand the log alone.
  fs::remove(suite() / "PIPE.TXT");
  fs::remove(suite() / "PIPE.DIF");
  // The DIF base name "logs" would make logs.tmp, the open entry.
  const test_action::Run dif = run(kIdle + "logs\n{snap refused}x", exportDif);
  ASSERT_NE(dif.find("refused"), nullptr);
  EXPECT_TRUE(dif.find("refused")->contains("logs.tmp"));
  EXPECT_EQ(read("LOGS.PRM"), log);
  EXPECT_EQ(files(), (std::set<std::string>{"LOGS.PRM"}));
}

TEST_F(ReportActions, TwoDifExportsCountTheirOwnRowsAndLeaveNoTemporaryFile) {
  // NOTIME logs off at 8:00, an hour before it logs on, and is left out of the export: three
  // entries in the log give two tuples.
  writeLog({entry("ANN", 5),
            entry("BOB", 6),
            {"NOTIME", "U", "", 7, 3, 2026, 9, 0, 0, 7, 3, 2026, 8, 0, 0}});
  // Two exports in one run: each takes a name, then an x for its last wait. REPORT.TXT becomes
  // REPORT.DIF.
  const test_action::Run r =
      run(kIdle + "REPORT.TXT\n" + kIdle + "x" + kIdle + "SECOND\n" + kIdle + "x",
          [](TotalsSettings& settings) {
            exportDif(settings);
            // The export must hand the settings back with the output type they came with, here the
            // default.
            EXPECT_EQ(settings.outputType, reports::OutputType::shortReport);
            // The lower-case search finds BOB. One tuple in the second file shows that the count
            // starts afresh and is not added to the two of the first.
            settings.searchNames[0] = "bob";
            settings.searchOption = 1;
            exportDif(settings);
          });
  EXPECT_NE(read("REPORT.DIF").find("TUPLES\r\n0,2\r\n"), std::string::npos);
  EXPECT_EQ(read("REPORT.DIF").find("NOTIME"), std::string::npos);
  EXPECT_NE(read("SECOND.DIF").find("TUPLES\r\n0,1\r\n"), std::string::npos);
  EXPECT_EQ(files(), (std::set<std::string>{"LOGS.PRM", "REPORT.DIF", "SECOND.DIF"}));
}

TEST_F(ReportActions, EachStepOfAFileReportOrDifExportIsSeenWhileItRuns) {
  writeLog({entry("ANN", 5), entry("BOB", 6)});
  const std::vector<std::pair<std::string, std::string>> env = {{"TALLIX_HEADLESS_SHOWN", "1"}};
  // The screens drawn before the end: the dialog gone, the step's text there.
  auto drawn = [](const test_action::Run& r, const std::string& text) {
    // Screens that still show the dialog or already show the closing message do not count, so a
    // match proves the text stood there while the step was running.
    for (const test_action::Screen& s : r.screens)
      if (s.label == "shown" && s.contains(text) && !s.contains("Enter a file name") &&
          !s.contains("written to"))
        return true;
    return false;
  };
  const test_action::Run file = run(kIdle + "report.txt\nx", reportToFile, env);
  EXPECT_TRUE(drawn(file, "Writing information to report.txt"));
  const test_action::Run dif = run(kIdle + "REPORT\n" + kIdle + "x", exportDif, env);
  EXPECT_TRUE(drawn(dif, "Writing information to REPORT.tmp"));
  EXPECT_TRUE(drawn(dif, "Writing to Temp File"));
  EXPECT_TRUE(drawn(dif, "Converting to DIF Format now"));
  // With no older file in another case, the report keeps the spelling typed, report.txt.
  // REPORT.tmp is gone once the export has ended.
  EXPECT_EQ(files(), (std::set<std::string>{"LOGS.PRM", "REPORT.DIF", "report.txt"}));
}

// A file of the user's under the temporary file's name (a link to one too)
// is refused by its name and left as it was; the DIF file is not written.
TEST_F(ReportActions, AFileUnderTheTemporaryNameIsNeverOverwritten) {
  writeLog({entry("ANN", 5)});
  std::ofstream(suite() / "mine.txt") << "the user's own";
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "a link" : "a file");
    // The link's target is relative and so resolves inside the suite directory. Both files hold
    // the same text, which lets one comparison of EXPORT.tmp serve for the file and for the link.
    if (link)
      fs::create_symlink("mine.txt", suite() / "EXPORT.tmp");
    else
      std::ofstream(suite() / "EXPORT.tmp") << "the user's own";
    const test_action::Run r = run(kIdle + "EXPORT\n{snap refused}x", exportDif);
    const test_action::Screen* refused = r.find("refused");
    ASSERT_NE(refused, nullptr);
    EXPECT_TRUE(refused->contains("EXPORT.tmp")) << refused->dump();
    EXPECT_TRUE(refused->contains("is there already")) << refused->dump();
    EXPECT_EQ(read("EXPORT.tmp"), "the user's own");
    // Writing through the link would leave EXPORT.tmp a link and change this file instead.
    EXPECT_EQ(read("mine.txt"), "the user's own");
    EXPECT_EQ(files(), (std::set<std::string>{"EXPORT.tmp", "LOGS.PRM", "mine.txt"}));
    // Removes the link itself, not mine.txt, and clears the name for the next round.
    fs::remove(suite() / "EXPORT.tmp");
  }
}

TEST_F(ReportActions, APrinterReportHasTheWholeComment) {
  writeLog({entry("ANN", 5, "a comment of more than thirty characters")});
  // runAction first clears TALLIX_PRINTER and then applies the settings given to it, so the
  // printer is this file for the one run.
  const std::string printer = (suite() / "printer.out").string();
  const test_action::Run r =
      run("{snap printing}x", reportToPrinter, {{"TALLIX_PRINTER", printer}});
  // The comment has 40 characters and must arrive uncut. Its separator is a bare "|", where the
  // file report has a blank on both sides.
  EXPECT_EQ(
      read("printer.out"),
      "ANN     | BUDGET  | 05 Mar 26 | Total  0:30: 0|a comment of more than thirty characters\r\n"
      "TOTAL:  Hours: 0  Minutes: 30  Seconds: 0   100.0000  % of computer usage\r\n");
  ASSERT_NE(r.find("printing"), nullptr);
  EXPECT_TRUE(r.find("printing")->contains("Outputing Information to the Printer!"));
}

TEST_F(ReportActions, AFileThatCannotBeCreatedIsAnErrorInAFrame) {
  writeLog({entry("ANN", 5)});
  // The directory NOWHERE does not exist, which DOS reports as error 3, not as error 2 for a
  // missing file.
  const test_action::Run r = run(kIdle + "NOWHERE\\R.TXT\n{snap error}x", reportToFile);
  ASSERT_NE(r.find("error"), nullptr);
  EXPECT_TRUE(r.find("error")->contains("Error 3: Path not found")) << r.find("error")->dump();
  EXPECT_EQ(files(), (std::set<std::string>{"LOGS.PRM"}));
}

TEST_F(ReportActions, TheStatusPanel) {
  // The script holds no key, only snapshots: redrawScreen may draw but not wait for input.
  const test_action::Run r = run("{snap panel}", [](TotalsSettings& settings) {
    settings.searchNames[0] = "A name longer than eight";
    settings.searchOption = 12;
    redrawScreen(settings);
  });
  const test_action::Screen* p = r.find("panel");
  ASSERT_NE(p, nullptr);
  // Each value takes eight columns, so the long name is cut to "A name l". The text is 57 columns
  // wide, and 23 blanks fill the row to 80.
  EXPECT_EQ(row(*p, 21),
            "Search Name: 1st - A name l 2nd - None     3rd - None    " + std::string(23, ' '));
  EXPECT_EQ(row(*p, 22),
            "Search  Use: 1st - None     2nd - None     3rd - None    " + std::string(23, ' '));
  // 13 + 28 + 18 + 18 + 3 columns make the full row of 80.
  EXPECT_EQ(row(*p, 23), "Comment: None" + std::string(28, ' ') + std::string(18, ' ') +
                             "Output Type: Short" + std::string(3, ' '));
  EXPECT_EQ(row(*p, 25),
            "START: 01 Jan 1980   STOP: 31 Dec 2026    OPTION: Names OR Uses AND Comment     ");
  // Indexes count from 0: this is row 21, column 20, the first column after the 19 of "Search
  // Name: 1st - ". 0x1B differs from 0x0B only in its blue background.
  EXPECT_EQ(p->attrs[20][19], 0x1B);  // values highlighted
  EXPECT_EQ(p->attrs[20][0], 0x0B);   // labels normal
}

}  // namespace
}  // namespace tallysum

namespace tallysum {
namespace {

// TALLYSUM's form of the drive prompt: "X" is an outcome for the caller,
// with the screen cleared; a drive letter or RETURN goes back at once with
// the frame left; the new-path prompt keeps the directory on RETURN.
TEST_F(ReportActions, TheDrivePromptGivesItsOutcomeBack) {
  struct Case {
    std::string keys;
    screens::PromptOutcome outcome;
    bool cleared;
  };
  // F10 is neither a letter nor RETURN and still counts as a drive chosen; only x, in either case,
  // is the way out.
  const Case kCases[] = {
      {"x", screens::PromptOutcome::exit, true},
      {"X", screens::PromptOutcome::exit, true},
      {"\n", screens::PromptOutcome::driveChosen, false},
      {"c", screens::PromptOutcome::driveChosen, false},
      {"{F10}", screens::PromptOutcome::driveChosen, false},
  };
  for (const Case& c : kCases) {
    const test_action::Run r = run(c.keys + "{snap after}", [&](TotalsSettings&) {
      EXPECT_EQ(screens::askDriveAndPath(screens::fileNotFoundLines("LOGS.PRM")), c.outcome)
          << c.keys;
    });
    const test_action::Screen* after = r.find("after");
    ASSERT_NE(after, nullptr) << c.keys;
    // One comparison covers both ways: the message must be gone when the prompt cleared the screen
    // and still be there when it did not.
    EXPECT_EQ(after->contains("LOGS.PRM File Not found."), !c.cleared) << c.keys << after->dump();
  }
  // RETURN alone gives false, which tells the caller that the directory was kept.
  const test_action::Run path =
      run("\n{snap kept}", [](TotalsSettings&) { EXPECT_FALSE(screens::askNewPath()); });
  ASSERT_NE(path.find("kept"), nullptr);
  EXPECT_TRUE(path.find("kept")->contains("Enter new Path -- Return to keep the same"));  // wraps
}

}  // namespace
}  // namespace tallysum
