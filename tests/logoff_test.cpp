// LOG-OFF run whole: the entry moved from LOGS.TMP to LOGS.PRM, the clock
// dialogs, the entry total on screen and paper, the printer dialog, and two
// terminals at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "harness.h"
#include "ledger_live.h"

namespace {

using harness::dialogRow;
using harness::kHighlight;
using harness::kNormal;
using harness::Options;
using harness::padded;
using harness::readText;
using harness::RunResult;
using harness::ScreenShot;
using harness::stampedOff;
using harness::waitExit;
using records::LogRecord;

// Joins the parts in the order given. The tests build the whole expected log with it, so one
// comparison covers the old records, the new one and the file's length.
std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Unlike a fixture with a ready entry, this one starts without LOGS.TMP: a test calls openEntry()
// before run(), and again for each further run, because a successful log-off erases the file. The
// log is left between runs unless the test removes or rewrites it, so record counts add up within
// a test.
class LogOff : public ::testing::Test {
 protected:
  harness::Suite suite;
  // Logged on at 08:05:03, so a log-off at 10:20:33 on the same day gives 2 hours, 15 minutes and
  // 30 seconds: 8130 seconds, the total many tests expect.
  const LogRecord smith = harness::makeRecord("SMITH", "BUDGET", "MONTH END", 9, 12, 1989, 8, 5, 3);

  void SetUp() override { harness::fs::create_directories(suite.root / "WORK"); }

  void openEntry(const LogRecord& r) const { suite.write("LOGS.TMP", harness::bytesOf(r)); }
  // LOGS.PRM as the test wrote it, or as LOG-OFF created it.
  std::vector<uint8_t> prm() const {
    // The two spellings are different files where names are case-sensitive. The upper-case one
    // wins if it exists, so a test that writes LOGS.PRM must not also expect a new logs.prm.
    return suite.read(suite.exists("LOGS.PRM") ? "LOGS.PRM" : "logs.prm");
  }

  // The options arrive by value, so filling them in does not touch the caller's. The clock
  // parameter replaces any clock already in them, while the directory is set only if the caller
  // left it empty.
  RunResult run(const std::string& keys, const std::string& clock, Options options = {}) const {
    options.clock = clock;
    if (options.cwd.empty()) options.cwd = "WORK";
    return suite.run("log-off", keys, options);
  }

  // The entry total window's interior row (1..7), 43 columns.
  static std::string totalRow(const ScreenShot& s, int row) { return s.text(2, 7 + row, 43); }
  // The printer error window's interior row (1..9), 38 columns.
  static std::string printerRow(const ScreenShot& s, int row) { return s.text(41, 3 + row, 38); }
};

// ---- The entry moved from LOGS.TMP to LOGS.PRM.

TEST_F(LogOff, NoPermanentLogYetCreatesItWithTheCompletedRecord) {
  openEntry(smith);
  // No keys are supplied: a log-off later on the log-on's own day, past hour 0 and after 1988, has
  // nothing to ask.
  const RunResult r = run("", "1989-12-09 10:20:33");
  ASSERT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  EXPECT_EQ(prm(), harness::bytesOf(stampedOff(smith, 9, 12, 1989, 10, 20, 33)));
  EXPECT_FALSE(suite.exists("LOGS.TMP"));

  const ScreenShot& s = r.last();
  EXPECT_EQ(s.label, "exit 0");
  // The run starts in WORK but works on files in the program directory, so it has to change back
  // before it ends.
  EXPECT_EQ(s.dir, "C:\\WORK") << "back in the start directory";
  EXPECT_EQ(s.bells, 0);
  EXPECT_EQ(s.pausedMs, 500);
  EXPECT_EQ(s.cursorY, 25);
  // Title and clock line.
  EXPECT_EQ(s.text(33, 20, 18), "LOGOFF:   Ver 1.2a");
  EXPECT_EQ(s.attr(33, 20), 0x0D);
  // 201 is the upper left corner of a double frame in code page 437, the character set of the PC
  // screen.
  EXPECT_EQ(s.ch(14, 19), 201);
  EXPECT_EQ(s.text(3, 2, 38), padded("Time is:  10:20:33      AM", 38));
  EXPECT_EQ(s.text(3, 3, 38), padded("Today is: Sat, Dec 9, 1989", 38));
  EXPECT_EQ(s.ch(2, 1), 201);
}

TEST_F(LogOff, ExistingRecordsStayByteForByteAndOneIsAdded) {
  std::vector<uint8_t> old;
  for (int i = 0; i < 3; ++i) {
    std::vector<uint8_t> b = harness::bytesOf(stampedOff(
        harness::makeRecord("USER" + std::to_string(i), "USE", "old", 1, 3, 1990, 8, 0, 0), 1, 3,
        1990, 9, 0, 0));
    // USER0 is 5 characters long, so the eighth name byte is beyond its text, as byte 72 is beyond
    // the comment "old". A log-off that decoded and rewrote the old records could lose these
    // bytes; one that only appends keeps them.
    b[8] = 0x55;   // name bytes past the length: no meaning, but kept
    b[72] = 0xAA;  // comment
    old.insert(old.end(), b.begin(), b.end());
  }
  suite.write("LOGS.PRM", old);
  openEntry(smith);
  const RunResult r = run("", "1989-12-09 10:20:33");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // Three records of 73 bytes come first, 219 in all, and the new one must start right behind
  // them.
  EXPECT_EQ(prm(), concat({old, harness::bytesOf(stampedOff(smith, 9, 12, 1989, 10, 20, 33))}));
  EXPECT_FALSE(suite.exists("LOGS.TMP"));
}

TEST_F(LogOff, AnIncompleteTailIsOverwritten) {
  const std::vector<uint8_t> whole =
      concat({harness::bytesOf(harness::makeRecord("A", "U", "", 1, 3, 1990, 8, 0, 0)),
              harness::bytesOf(harness::makeRecord("B", "U", "", 2, 3, 1990, 8, 0, 0))});
  // Two whole records take 146 bytes and the tail makes it 176. The new record has to start at
  // 146, the last record boundary, not at the file's end; its 73 bytes cover the 30 stray ones and
  // leave exactly three records.
  suite.write("LOGS.PRM", concat({whole, std::vector<uint8_t>(30, 0x77)}));
  openEntry(smith);
  ASSERT_EQ(run("", "1989-12-09 10:20:33").exitCode, 0);
  EXPECT_EQ(prm(), concat({whole, harness::bytesOf(stampedOff(smith, 9, 12, 1989, 10, 20, 33))}));
}

TEST_F(LogOff, AnEntryLeftStampedIsFinishedWithItsOwnStamp) {
  // A run ended after it had stamped LOGS.TMP: before its append, or after
  // it and before its erase. The next run shows, prints and records the
  // stamp, not the clock, and asks nothing about the clock.
  const LogRecord stamped = stampedOff(smith, 9, 12, 1989, 10, 20, 33);
  const std::vector<uint8_t> earlier = harness::bytesOf(
      stampedOff(harness::makeRecord("A", "U", "", 1, 3, 1989, 8, 0, 0), 1, 3, 1989, 9, 0, 0));
  const std::vector<uint8_t> whole = harness::bytesOf(stamped);
  struct Case {
    const char* what;
    std::vector<uint8_t> before, after;
  };
  // Where the run was cut off decides what is left to do. With the record missing it is appended;
  // with the same record already last it is not added twice; with 30 of its 73 bytes written,
  // those are replaced by the whole record. All three must end with the same 146 bytes.
  const Case kCases[] = {
      {"not yet appended", earlier, concat({earlier, harness::bytesOf(stamped)})},
      {"appended, not erased", concat({earlier, harness::bytesOf(stamped)}),
       concat({earlier, harness::bytesOf(stamped)})},
      {"its append cut short", concat({earlier, {whole.begin(), whole.begin() + 30}}),
       concat({earlier, whole})},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    suite.write("LOGS.PRM", c.before);
    openEntry(stamped);
    const harness::fs::path printer = suite.root / "printer.txt";
    // Paper left from the case before would satisfy the search for the total below, even if this
    // run printed nothing.
    harness::fs::remove(printer);
    // Hours later and on another day: the clock would ask about the date.
    const RunResult r = run("{snap unexpected}", "1989-12-10 11:30:00",
                            {.args = {"P"}, .env = {{"TALLIX_PRINTER", printer}}});
    ASSERT_EQ(r.exitCode, 0) << r.output << r.last().dump();
    EXPECT_EQ(r.find("unexpected"), nullptr) << "no dialog: " << r.screens.front().dump();
    // 8130 seconds belongs to the stamp. Counted to the clock, 11:30:00 the next day, the total
    // would be 98697.
    EXPECT_EQ(totalRow(r.last(), 4), padded("*** Total Secs: 8130", 43));
    EXPECT_EQ(totalRow(r.last(), 7), padded("OFF:  Dec 9,1989  10:20:33", 43));
    EXPECT_NE(readText(printer).find("*** Total Secs: 8130\r\n"), std::string::npos);
    EXPECT_EQ(prm(), c.after);
    EXPECT_FALSE(suite.exists("LOGS.TMP"));
  }
}

TEST_F(LogOff, PeriodsEqualToTheSecondAreEachRecorded) {
  // A fixed clock: log-on, log-off, log-on and log-off again in one second
  // give two records of the same 73 bytes; neither is a duplicate.
  const LogRecord period = harness::makeRecord("A", "U", "same", 9, 12, 1989, 10, 0, 0);
  const std::vector<uint8_t> closed = harness::bytesOf(stampedOff(period, 9, 12, 1989, 10, 0, 0));
  // The log is not cleared between rounds, so it must grow from 73 to 146 to 219 bytes. Together
  // with the test before, this fixes the rule: an equal last record means "already appended" only
  // for an entry that arrives stamped, never for one stamped by this run.
  for (int n = 1; n <= 3; ++n) {
    openEntry(period);
    const RunResult r = run("x", "1989-12-09 10:00:00");
    ASSERT_EQ(r.exitCode, 0) << r.output << r.last().dump();
    EXPECT_FALSE(suite.exists("LOGS.TMP"));
    std::vector<uint8_t> want;
    for (int i = 0; i < n; ++i) want = concat({want, closed});
    EXPECT_EQ(prm(), want) << n;
  }
}

TEST_F(LogOff, ADamagedOpenEntryIsRefusedAndKept) {
  const std::vector<uint8_t> before = harness::bytesOf(
      stampedOff(harness::makeRecord("A", "U", "", 1, 3, 1989, 8, 0, 0), 1, 3, 1989, 9, 0, 0));
  struct Case {
    size_t offset;
    uint8_t value;
    const char* fault;
  };
  // Bytes 0, 23 and 32 hold the lengths of name, use and comment, and each value is one more than
  // allowed or well past it. The dates and times go just past their range: month 13, day 32, hour
  // 24 and 60 in the time. The last case sets a single byte in a log-off that is otherwise blank,
  // which makes it neither open nor stamped.
  const Case kCases[] = {
      {0, 9, "a name longer than 8 characters"},
      {23, 200, "a use longer than 8 characters"},
      {32, 41, "a comment longer than 40 characters"},
      {10, 13, "a log-on date that does not exist"},
      {9, 32, "a log-on date that does not exist"},
      {13, 24, "a log-on time that does not exist"},
      {15, 60, "a log-on time that does not exist"},
      {21, 5, "a log-off date that does not exist"},  // a stamp begun: all six must hold
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.fault);
    std::vector<uint8_t> tmp = harness::bytesOf(smith);
    tmp[c.offset] = c.value;
    // Both files are written afresh for each case, so a fault that changed one of them shows up
    // under its own case.
    suite.write("LOGS.TMP", tmp);
    suite.write("LOGS.PRM", before);
    const RunResult r = run("", "1989-12-09 10:20:33");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    const ScreenShot& s = r.last();
    EXPECT_EQ(s.text(1, 18, 80),
              padded("LOGS.TMP is damaged (" + std::string(c.fault) + "): nothing was changed", 80))
        << s.dump();
    EXPECT_EQ(s.bells, 1);
    // The refusal must come before the total is worked out, since damaged times would give a
    // meaningless figure.
    EXPECT_FALSE(s.contains("Total Secs"));
    EXPECT_EQ(suite.read("LOGS.TMP"), tmp) << "kept for a person to look at";
    EXPECT_EQ(prm(), before);
  }
}

TEST_F(LogOff, AnOpenEntryShorterThanARecordIsAReadError) {
  const std::vector<uint8_t> before =
      harness::bytesOf(harness::makeRecord("A", "U", "", 1, 3, 1989, 8, 0, 0));
  const std::vector<uint8_t> whole = harness::bytesOf(smith);
  // A file of 0 bytes counts as unreadable, not as missing, so it does not lead to the prompt for
  // another disk. 72 is one byte short of a record.
  for (size_t size : {0, 1, 50, 72}) {
    const std::vector<uint8_t> tmp(whole.begin(), whole.begin() + static_cast<long>(size));
    suite.write("LOGS.TMP", tmp);
    suite.write("LOGS.PRM", before);
    const RunResult r = run("", "1989-12-09 10:20:33");
    EXPECT_EQ(r.exitCode, 1) << size << " nothing was logged off";
    const ScreenShot& s = r.last();
    // On a row of its own, below the windows.
    EXPECT_EQ(s.text(1, 18, 38), " A Read Error on the disk has occurred") << size << s.dump();
    EXPECT_EQ(s.bells, 1) << size;
    EXPECT_EQ(s.pausedMs, 2500) << size;
    EXPECT_EQ(s.dir, "C:\\LOGS") << "this ending stays in the program directory";
    EXPECT_EQ(suite.read("LOGS.TMP"), tmp) << size;
    EXPECT_EQ(prm(), before) << size;
  }
}

TEST_F(LogOff, NoOpenEntryAndXEndsWithNothingWritten) {
  // SetUp writes no LOGS.TMP, so the first thing to wait for a key is the prompt for another disk.
  const RunResult r = run("{snap prompt}X", "1989-12-09 10:20:33");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const ScreenShot* p = r.find("prompt");
  ASSERT_NE(p, nullptr) << r.last().dump();
  EXPECT_EQ(p->ch(17, 5), 201);  // the prompt's double frame
  EXPECT_EQ(dialogRow(*p, 1).substr(0, 8), "DRIVE: C");
  EXPECT_EQ(dialogRow(*p, 3), padded("LOGS.TMP File Not found.", 41));
  EXPECT_EQ(dialogRow(*p, 5), padded("Please insert the correct disk", 41));
  EXPECT_EQ(dialogRow(*p, 11).substr(0, 14), "Disk Drive : :");
  EXPECT_FALSE(suite.exists("LOGS.PRM"));
  EXPECT_EQ(r.last().dir, "C:\\WORK");
  // The screen left in the shell keeps the dialog without its prompt, which
  // waits no longer.
  EXPECT_EQ(r.last().label, "exit 0");
  EXPECT_EQ(dialogRow(r.last(), 3), padded("LOGS.TMP File Not found.", 41));
  EXPECT_EQ(dialogRow(r.last(), 11), padded("", 41)) << r.last().dump();
}

TEST_F(LogOff, TheMissingPromptLeadsToAnotherDirectory) {
  harness::fs::create_directories(suite.root / "OTHER");
  // The temporary stream is closed at the end of this statement, so all 73 bytes are on disk
  // before the run starts. The byte vector lives just as long, which keeps data() valid during the
  // write.
  std::ofstream(suite.root / "OTHER" / "LOGS.TMP", std::ios::binary)
      .write(reinterpret_cast<const char*>(harness::bytesOf(smith).data()), 73);
  // The first RETURN leaves the drive as it is, and the second ends the directory typed. WORK and
  // the program directory both lie directly under the root, so ..\OTHER means the same place from
  // either.
  const RunResult r = run("\n..\\OTHER\n", "1989-12-09 10:20:33");
  ASSERT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  EXPECT_FALSE(harness::fs::exists(suite.root / "OTHER" / "LOGS.TMP"));
  // The log is created beside the entry that was found, not in the program directory.
  EXPECT_EQ(readText(suite.root / "OTHER" / "logs.prm").size(), 73u);
  EXPECT_FALSE(suite.exists("LOGS.PRM"));
  EXPECT_TRUE(r.last().contains("*** Total Secs: 8130"));
}

// ---- Clock dialogs.

struct DialogCase {
  // Only labels the failure messages; no check depends on it.
  int code;
  const char* clock;
  // Kept as text and read with sscanf in the test; the log-on's seconds are set to 0.
  const char* logOn;  // day, month, year, hour, minute of the open entry
  // True if the answer is a line that waits for RETURN, false if a single key is enough. It
  // decides both the keys sent and what the screen shows after the Y.
  bool lineAnswer;
  const char* rest;                  // keys after the answer "Y" and its date entry
  // A null pointer marks the end for dialogs with fewer than four lines.
  std::array<const char*, 4> lines;  // rows 3, 5, 7, 9
};

// The clock is left unchanged after each Y, so the log-off still carries the time that caused the
// question. In the cases for codes 2 and 6 it is therefore still before the log-on, and their
// extra "n" answers the negative time notice that follows; the other three need no further key.
TEST_F(LogOff, EachDateTimeErrorWithItsAnswerKind) {
  const char* tried = "You have tried to log-off with a system";
  const char* changeDate = "Do you want to Change the system date? ";
  // clang-format off
  const DialogCase kCases[] = {
      {5, "1990-03-05 00:20:00", "5 3 1990 0 10", true, "",
       {tried, "TIME of 0 hours.  This may or may not be ", "an error.", changeDate}},
      {1, "1988-06-01 10:00:00", "1 6 1988 9 0", false, "",
       {tried, "date earlier than 1989", changeDate, nullptr}},
      {2, "1990-03-05 09:50:00", "5 3 1990 10 30", true, "n",
       {tried, "TIME earlier than the one you logged ", "on with",
        "Do you want to Change the system time? "}},
      // A later month with a smaller day of the month is a later date.
      {4, "1990-03-06 10:00:00", "20 2 1990 9 0", false, "",
       {tried, "DATE LATER than the one you logged", "on with --- ", changeDate}},
      {6, "1990-03-05 09:07:03", "6 3 1990 8 0", false, "n",
       {tried, "DATE ealier than the one you logged", "on with --- ", changeDate}},
  };
  // clang-format on
  for (const DialogCase& c : kCases) {
    int day, month, year, hour, minute;
    // All five numbers have to be read, or the entry would be built from unset variables.
    ASSERT_EQ(std::sscanf(c.logOn, "%d %d %d %d %d", &day, &month, &year, &hour, &minute), 5);
    openEntry(harness::makeRecord("A", "U", "", day, month, year, hour, minute, 0));
    // The second picture is taken between the Y and the RETURN, the only moment that tells the two
    // kinds of answer apart.
    std::string keys = "{snap dialog}Y{snap answered}";
    if (c.lineAnswer) keys += "\n";
    keys += "\n\n";  // the date and the time left as they are
    keys += c.rest;
    const RunResult r = run(keys, c.clock);
    EXPECT_EQ(r.exitCode, 0) << c.code << r.output << r.last().dump();
    const ScreenShot* d = r.find("dialog");
    const ScreenShot* a = r.find("answered");
    // Both pointers are used without a check from here on, so a missing picture has to end the
    // test.
    ASSERT_TRUE(d && a) << c.code;
    EXPECT_EQ(d->ch(17, 5), 201) << c.code;
    EXPECT_EQ(dialogRow(*d, 1), padded("A Date/Time error has occured", 41)) << c.code;
    EXPECT_EQ(d->attr(18, 6), kHighlight) << c.code;
    EXPECT_EQ(d->attr(18, 8), kNormal) << c.code;
    int last = 0;
    for (int i = 0; i < 4 && c.lines[i]; ++i) {
      EXPECT_EQ(dialogRow(*d, 3 + 2 * i), padded(c.lines[i], 41)) << c.code << " line " << i;
      last = i;
    }
    // The cursor waits right behind the last line, trailing space included. "Do you want to Change
    // the system date? " has 39 characters, which puts it in column 57; as the fourth line it is
    // on screen row 14, that is 8 + 2 * 3.
    EXPECT_EQ(d->cursorX, 18 + static_cast<int>(std::string(c.lines[last]).size())) << c.code;
    EXPECT_EQ(d->cursorY, 8 + 2 * last) << c.code;
    EXPECT_EQ(d->bells, 1) << c.code;
    if (c.lineAnswer) {
      // The typed answer is echoed and waits for RETURN.
      EXPECT_EQ(a->ch(d->cursorX, d->cursorY), 'Y') << c.code;
      EXPECT_FALSE(a->contains("Press return to accept the ")) << c.code;
    } else {
      // A single key is not echoed, and the date entry's prompt has already taken over row 2.
      EXPECT_EQ(a->ch(d->cursorX, d->cursorY), ' ') << c.code;
      EXPECT_EQ(dialogRow(*a, 2), padded("Press return to accept the ", 41)) << c.code;
    }
    EXPECT_FALSE(suite.exists("LOGS.TMP")) << c.code;
    EXPECT_EQ(harness::readLog(prm()).size(), 1u) << c.code;
    // Without this the next case would find two records where it expects one.
    harness::fs::remove(suite.dir / "logs.prm");
  }
}

TEST_F(LogOff, StartUpAsksAboutHourZeroThenTheYear) {
  // The entry is ten minutes older than the clock, in the same hour, so neither the checks against
  // the log-on nor the negative time notice adds a third dialog.
  openEntry(harness::makeRecord("A", "U", "", 1, 6, 1988, 0, 10, 0));
  // The hour question reads a line, hence the RETURN after its n; the year question takes the
  // single key.
  const RunResult r = run("{snap first}n\n{snap second}n", "1988-06-01 00:20:00");
  ASSERT_EQ(r.exitCode, 0) << r.last().dump();
  ASSERT_TRUE(r.find("first") && r.find("second"));
  EXPECT_EQ(dialogRow(*r.find("first"), 5),
            padded("TIME of 0 hours.  This may or may not be ", 41));
  EXPECT_EQ(dialogRow(*r.find("second"), 5), padded("date earlier than 1989", 41));
  EXPECT_EQ(r.last().text(3, 2, 26), "Time is:  00:20:00      AM");
  EXPECT_EQ(harness::readLog(prm()).size(), 1u);
}

TEST_F(LogOff, NegativeTimeShowsTheTwoLinesAndStillAppends) {
  // Same stamps: zero seconds; the answer Y opens no clock entry.
  LogRecord entry = harness::makeRecord("A", "U", "C", 5, 3, 1990, 9, 7, 3);
  openEntry(entry);
  // Status 0 would open the printer dialog if the printer were asked, and no key is left to answer
  // it. The run ends normally, so an entry without a total does not reach the printer even with
  // /P.
  RunResult r = run("{snap dialog}Y", "1990-03-05 09:07:03",
                    {.args = {"/P"}, .env = {{"TALLIX_PRINTER_STATUS", "0"}}});
  ASSERT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  const ScreenShot* d = r.find("dialog");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(dialogRow(*d, 3), padded("You have recorded negative time on the", 41));
  EXPECT_EQ(dialogRow(*d, 5), padded("SYSTEM.  The time is recorded but", 41));
  EXPECT_EQ(dialogRow(*d, 7), padded("it will not count in the total time", 41));
  EXPECT_EQ(dialogRow(*d, 9), padded("Press any key to continue", 41));
  // The Y here is just any key: it must not be taken as consent to change the date, as it would be
  // in the other dialogs.
  EXPECT_FALSE(r.last().contains("Press return to accept the "));
  EXPECT_FALSE(r.last().contains("Total Secs"));
  EXPECT_EQ(prm(), harness::bytesOf(stampedOff(entry, 5, 3, 1990, 9, 7, 3)));
  EXPECT_FALSE(suite.exists("LOGS.TMP"));

  // Within the log-on hour: no record check, then the negative time.
  entry = harness::makeRecord("A", "U", "C", 5, 3, 1990, 9, 30, 0);
  openEntry(entry);
  r = run("{snap dialog}x", "1990-03-05 09:10:00");
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_EQ(dialogRow(*r.find("dialog"), 3), padded("You have recorded negative time on the", 41));
  // The record from the first half is still in the log, so this one makes two.
  EXPECT_EQ(harness::readLog(prm()).size(), 2u);
}

TEST_F(LogOff, AClockSetInTheDialogIsTheOneStamped) {
  const LogRecord entry = harness::makeRecord("A", "U", "", 6, 3, 1990, 8, 0, 0);
  openEntry(entry);
  // The y needs no RETURN, as the date question takes a single key. The date is typed month first,
  // so 3-6-90 is 6 March, the day of the log-on.
  const RunResult r = run("y3-6-90\n10:00:00\n", "1990-03-05 09:07:03");
  ASSERT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  EXPECT_EQ(prm(), harness::bytesOf(stampedOff(entry, 6, 3, 1990, 10, 0, 0)));
  // 08:00 to the typed 10:00 is 7200 seconds. The clock the run started with was on the day before
  // and would have given a negative time.
  EXPECT_EQ(totalRow(r.last(), 4), padded("*** Total Secs: 7200", 43));
}

TEST_F(LogOff, ElapsedTimeCountsCalendarDays) {
  struct Case {
    int onDay, onMonth, onYear, onHour, onMinute, onSecond;
    const char* clock;
    const char* keys;
    const char* secs;
    const char* split;
  };
  // The first total, 59, crosses a minute, and 172799 is one second short of two days. The year
  // end case runs from 23:00 to 00:10, or 4200 seconds. The last is 42 days less 7:49:50, or
  // 3628800 - 28190 = 3600610, which needs February's 28 days and gives 1000 hours.
  constexpr Case kCases[] = {
      {5, 3, 1990, 9, 6, 4, "1990-03-05 09:07:03", "", "*** Total Secs: 59",
       " Hours: 0     Minutes: 0    Seconds: 59"},
      {5, 3, 1990, 0, 0, 0, "1990-03-06 23:59:59", "n", "*** Total Secs: 172799",
       " Hours: 47     Minutes: 59    Seconds: 59"},
      // Over the year end: the hour-0 question (a line), then the later date.
      {31, 12, 1989, 23, 0, 0, "1990-01-01 00:10:00", "n\nn", "*** Total Secs: 4200",
       " Hours: 1     Minutes: 10    Seconds: 0"},
      {5, 3, 1990, 10, 0, 0, "1990-03-07 11:00:00", "n", "*** Total Secs: 176400",
       " Hours: 49     Minutes: 0    Seconds: 0"},
      // Six weeks open: the hours line fills the window's width exactly.
      {21, 1, 1990, 18, 0, 0, "1990-03-04 10:10:10", "n", "*** Total Secs: 3600610",
       " Hours: 1000     Minutes: 10    Seconds: 10"},
  };
  for (const Case& c : kCases) {
    openEntry(harness::makeRecord("A", "U", "", c.onDay, c.onMonth, c.onYear, c.onHour, c.onMinute,
                                  c.onSecond));
    const RunResult r = run(c.keys, c.clock);
    ASSERT_EQ(r.exitCode, 0) << c.secs << r.last().dump();
    // If a full-width line wrapped, the window would scroll and its heading would leave row 1.
    EXPECT_EQ(totalRow(r.last(), 1).substr(0, 16), " TOTAL TIME FOR:") << "no scrolling";
    EXPECT_EQ(totalRow(r.last(), 4), padded(c.secs, 43));
    EXPECT_EQ(totalRow(r.last(), 5), padded(c.split, 43));
    EXPECT_EQ(totalRow(r.last(), 6).substr(0, 5), " ON: ");
  }
}

// ---- Entry total on screen and paper.

TEST_F(LogOff, EntryTotalOnScreenAndOnPaper) {
  openEntry(smith);
  const harness::fs::path printer = suite.root / "printer.txt";
  const RunResult r =
      run("", "1989-12-09 10:20:33", {.args = {"/P"}, .env = {{"TALLIX_PRINTER", printer}}});
  ASSERT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  const ScreenShot& s = r.last();
  const char* rows[] = {" TOTAL TIME FOR: SMITH      Use: BUDGET  ",
                        " MONTH END",
                        "",
                        "*** Total Secs: 8130",
                        " Hours: 2     Minutes: 15    Seconds: 30",
                        " ON:  Dec 9,1989  08:05:03",
                        "OFF:  Dec 9,1989  10:20:33"};
  // Screen rows are compared after padding to the window's width, so trailing blanks do not count
  // here; on paper they do.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(totalRow(s, i + 1), padded(rows[i], 43)) << i;
  EXPECT_EQ(s.ch(1, 7), 201);
  EXPECT_EQ(s.ch(45, 15), 188);
  EXPECT_EQ(s.bells, 0);
  // The paper has six lines to the window's seven: the blank row under the comment is not printed.
  // Each line ends in CR LF, and the use keeps its padding to 8 characters.
  EXPECT_EQ(readText(printer),
            " TOTAL TIME FOR: SMITH      Use: BUDGET  \r\n"
            " MONTH END\r\n"
            "*** Total Secs: 8130\r\n"
            " Hours: 2     Minutes: 15    Seconds: 30\r\n"
            " ON:  Dec 9,1989  08:05:03\r\n"
            "OFF:  Dec 9,1989  10:20:33\r\n");
}

TEST_F(LogOff, OnlyTheExactSwitchPrintsAndNothingElseAsksThePrinter) {
  struct Case {
    std::vector<std::string> args;
    bool prints;
  };
  // P is accepted in either case, but with a slash only the capital counts. Any other argument is
  // passed over without an error, and the log-off goes on unprinted.
  const Case kCases[] = {{{"/P"}, true},  {{"P"}, true},      {{"p"}, true}, {{"/p"}, false},
                         {{"-P"}, false}, {{"print"}, false}, {{}, false},   {{" "}, false}};
  for (const Case& c : kCases) {
    const std::string what = c.args.empty() ? "(none)" : c.args[0];
    const harness::fs::path printer = suite.root / "printer.txt";
    harness::fs::remove(printer);
    openEntry(smith);
    // Off line: a status read would open the printer dialog and wait.
    const RunResult r = run(
        "", "1989-12-09 10:20:33",
        {.args = c.args,
         .env = {{"TALLIX_PRINTER", printer}, {"TALLIX_PRINTER_STATUS", c.prints ? "144" : "0"}}});
    EXPECT_EQ(r.exitCode, 0) << what << r.last().dump();
    // The file itself must be absent when nothing is to be printed, so merely opening the printer
    // would already fail the test.
    EXPECT_EQ(harness::fs::exists(printer), c.prints) << what;
    EXPECT_EQ(r.last().bells, 0) << what;
    EXPECT_FALSE(suite.exists("LOGS.TMP")) << what;
  }
  // The same bytes each time, but each run a period of its own.
  EXPECT_EQ(harness::readLog(prm()).size(), std::size(kCases));
}

// ---- The printer dialog.

TEST_F(LogOff, ReadyPrinterStatusesPrintWithoutADialog) {
  const std::string lines =
      " TOTAL TIME FOR: SMITH      Use: BUDGET  \r\n MONTH END\r\n*** Total Secs: 8130\r\n"
      " Hours: 2     Minutes: 15    Seconds: 30\r\n ON:  Dec 9,1989  08:05:03\r\n"
      "OFF:  Dec 9,1989  10:20:33\r\n";
  struct Case {
    const char* statuses;
    std::string printed;
  };
  // A list of statuses is used up one per read. 144 prints at once; 128 followed by 144 also
  // prints without a dialog, but the byte 0x14 comes out ahead of the text.
  const Case kCases[] = {{"144", lines}, {"128,144", "\x14" + lines}};
  for (const Case& c : kCases) {
    const harness::fs::path printer = suite.root / "printer.txt";
    harness::fs::remove(printer);
    openEntry(smith);
    const RunResult r =
        run("", "1989-12-09 10:20:33",
            {.args = {"/P"},
             .env = {{"TALLIX_PRINTER", printer}, {"TALLIX_PRINTER_STATUS", c.statuses}}});
    EXPECT_EQ(r.exitCode, 0) << c.statuses << r.last().dump();
    EXPECT_EQ(r.last().bells, 0) << c.statuses;
    EXPECT_EQ(readText(printer), c.printed) << c.statuses;
  }
}

TEST_F(LogOff, PrinterNotReadyShowsItsMessageAndXStillMovesTheEntry) {
  struct Case {
    const char* status;
    const char* message;
  };
  // 16 and 41 match none of the named conditions and share the general message.
  constexpr Case kCases[] = {{"0", "Printer is OFF LINE"},
                             {"161", "Printer is Busy"},
                             {"16", "An unknown printer error occurred"},
                             {"41", "An unknown printer error occurred"},
                             {"64", "Printer is OFF"},
                             {"32", "Paper is OUT"}};
  for (const Case& c : kCases) {
    const harness::fs::path printer = suite.root / "printer.txt";
    // An empty LOGS.PRM gives each case a log of its own, so exactly one record is expected below.
    // It also shows that a log of zero bytes is accepted and filled from the start.
    suite.write("LOGS.PRM", {});
    openEntry(smith);
    const RunResult r =
        run("{snap dialog}X", "1989-12-09 10:20:33",
            {.args = {"/P"},
             .env = {{"TALLIX_PRINTER", printer}, {"TALLIX_PRINTER_STATUS", c.status}}});
    EXPECT_EQ(r.exitCode, 0) << c.status << r.last().dump();
    const ScreenShot* d = r.find("dialog");
    ASSERT_NE(d, nullptr) << c.status;
    EXPECT_EQ(d->ch(40, 3), 201) << c.status;
    EXPECT_EQ(printerRow(*d, 1), padded("A Printer error has occured ", 38)) << c.status;
    EXPECT_EQ(d->attr(41, 4), kHighlight) << c.status;
    EXPECT_EQ(printerRow(*d, 2), padded("You selected output to printer", 38)) << c.status;
    EXPECT_EQ(printerRow(*d, 4), padded(c.message, 38)) << c.status;
    EXPECT_EQ(printerRow(*d, 6), padded("Correct and Press any key to continue", 38)) << c.status;
    EXPECT_EQ(printerRow(*d, 7), padded("Enter \"X\" to exit and not print", 38)) << c.status;
    EXPECT_EQ(printerRow(*d, 8).substr(0, 3), ": :") << c.status;
    // The cursor stands between the two colons: the first is in column 41, the window's first
    // inside column.
    EXPECT_EQ(d->cursorX, 42) << c.status;
    EXPECT_EQ(d->cursorY, 11) << c.status;
    EXPECT_EQ(d->bells, 1) << c.status;
    // Given up: the entry is moved all the same and nothing is printed.
    EXPECT_EQ(prm(), harness::bytesOf(stampedOff(smith, 9, 12, 1989, 10, 20, 33))) << c.status;
    EXPECT_FALSE(suite.exists("LOGS.TMP")) << c.status;
    // The printer file may have been created, but it must hold no text.
    EXPECT_FALSE(harness::fs::exists(printer) && !readText(printer).empty()) << c.status;
    EXPECT_EQ(r.last().dir, "C:\\WORK") << c.status;
  }
}

TEST_F(LogOff, APrinterDeviceThatTakesNoMoreIsThePrintersErrorNotTheDisks) {
  // /dev/full opens for appending, so it reads ready, and every write fails.
  openEntry(smith);
  // No status is set here, so the device itself is asked. It opens, and the trouble shows only
  // when the text is written.
  const RunResult r = run("{snap dialog}X", "1989-12-09 10:20:33",
                          {.args = {"/P"}, .env = {{"TALLIX_PRINTER", "/dev/full"}}});
  EXPECT_EQ(r.exitCode, 0) << r.last().dump();
  const ScreenShot* d = r.find("dialog");
  ASSERT_NE(d, nullptr) << r.last().dump();
  EXPECT_EQ(printerRow(*d, 1), padded("A Printer error has occured ", 38)) << d->dump();
  EXPECT_EQ(printerRow(*d, 4), padded("Printer is OFF LINE", 38)) << d->dump();
  // The log and the printer are both written as files, so a failed print could be mistaken for a
  // failed log. X must give up only the paper, and the entry still has to be moved.
  EXPECT_FALSE(r.last().contains("Disk write error")) << r.last().dump();
  EXPECT_EQ(prm(), harness::bytesOf(stampedOff(smith, 9, 12, 1989, 10, 20, 33)));
  EXPECT_FALSE(suite.exists("LOGS.TMP"));
}

TEST_F(LogOff, AnyOtherKeyAsksThePrinterAgain) {
  openEntry(smith);
  const harness::fs::path printer = suite.root / "printer.txt";
  // The three statuses are read in turn. The first 0 opens the dialog, the first a leads to the
  // second 0 and the dialog again, and the second a reaches 144, which prints.
  const RunResult r = run(
      "a{snap again}a", "1989-12-09 10:20:33",
      {.args = {"/P"}, .env = {{"TALLIX_PRINTER", printer}, {"TALLIX_PRINTER_STATUS", "0,0,144"}}});
  ASSERT_EQ(r.exitCode, 0) << r.last().dump();
  ASSERT_NE(r.find("again"), nullptr);
  EXPECT_EQ(r.find("again")->bells, 2) << "drawn again with the alarm";
  EXPECT_EQ(readText(printer).substr(0, 17), " TOTAL TIME FOR: ");
  // Asking again repeats only the printer check, not the append.
  EXPECT_EQ(harness::readLog(prm()).size(), 1u);
}

// ---- Two terminals at once.

// The headless LOG-OFF of a suite, started from C:\WORK with its keys read
// from keysPath (a file or a pipe) and its screens written to screensPath.
pid_t startLogOff(const harness::Suite& suite, const harness::fs::path& keysPath,
                  const harness::fs::path& screensPath, const std::string& clock) {
  // The process is started without waiting for it, so that two can run side by side. The caller
  // has to collect the returned process with waitExit().
  harness::Launch how;
  how.program = suite.dir / "log-off";
  // Drive C is mapped to the suite's root, which makes its WORK folder C:\WORK for the program.
  how.env = {{"TALLIX_DRIVES", "C=" + suite.root.string()},
             {"TALLIX_CLOCK", clock},
             {"TALLIX_SCREEN_LOG", screensPath.string()}};
  how.input = keysPath;
  how.cwd = suite.root / "WORK";
  return harness::launch(how);
}

TEST_F(LogOff, TwoRunsStartedTogetherAppendOnce) {
  const harness::fs::path work = suite.root / ".pair";
  harness::fs::create_directories(work);
  // The one that comes second finds no open entry and leaves with "X".
  std::ofstream(work / "keys") << "X";
  // Which run gets the entry depends on timing, so the race is repeated. The log is kept from
  // round to round and must gain exactly one record each time: 1 after the first, 8 after the
  // last.
  for (int round = 0; round < 8; ++round) {
    openEntry(harness::makeRecord("A", "U", std::to_string(round), 9, 12, 1989, 8, 0, 0));
    // Both read the same keys file, but each needs its own screen log, or their pictures would be
    // mixed.
    const pid_t first = startLogOff(suite, work / "keys", work / "screens1", "1989-12-09 10:00:00");
    const pid_t second =
        startLogOff(suite, work / "keys", work / "screens2", "1989-12-09 10:00:00");
    // X leaves the missing-entry prompt as well as the wait for the lock, so the run that comes
    // second ends with 0 either way. Both must have ended before the files are checked, since
    // either may have done the append.
    EXPECT_EQ(waitExit(first), 0) << round;
    EXPECT_EQ(waitExit(second), 0) << round;
    EXPECT_FALSE(suite.exists("LOGS.TMP")) << round;
    EXPECT_EQ(harness::readLog(prm()).size(), static_cast<size_t>(round + 1)) << round;
  }
}

TEST_F(LogOff, ARunWaitsWhileAnotherTerminalHoldsTheLockAndXLeavesTheWait) {
  const LogRecord open = harness::makeRecord("A", "U", "", 9, 12, 1989, 8, 0, 0);
  for (const bool leave : {true, false}) {
    SCOPED_TRACE(leave ? "X" : "released");
    openEntry(open);
    // The test plays the other terminal by holding logs.lck itself. It must have the lock before
    // the program starts, or the run could finish without waiting.
    ledger::HeldLock lock(suite.dir / "logs.lck");
    ASSERT_TRUE(lock.held());
    ledger::LiveRun run(suite, "log-off", "1989-12-09 10:00:00", {.cwd = "WORK"});
    run.send("{snap waiting}");
    // Seeing this picture proves that the run has reached the wait, so the X or the release below
    // cannot come too early.
    const ScreenShot* waiting = run.waitForScreen("waiting");
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->rowOf("Waiting for another terminal to finish with the log files"), 17)
        << waiting->dump();
    EXPECT_EQ(waiting->text(1, 18, 17), "Enter \"X\" to exit");
    if (leave) {
      run.send("x");
      // Leaving the wait counts as a normal end, but without the lock neither file may be touched:
      // the entry stays open and no log is created.
      EXPECT_EQ(run.finish(), 0) << "left while the lock is still held";
      EXPECT_EQ(suite.read("LOGS.TMP"), harness::bytesOf(open));
      EXPECT_FALSE(suite.exists("logs.prm"));
    } else {
      lock.release();
      // A person who types nothing while the run goes on: the wait looks for
      // keys, and the keys must not end before it has moved the entry.
      for (int i = 0; i < 2000 && suite.exists("LOGS.TMP"); ++i) {
        run.send("{idle}");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      EXPECT_EQ(run.finish(), 0);
      EXPECT_FALSE(suite.exists("LOGS.TMP"));
      EXPECT_EQ(prm(), harness::bytesOf(stampedOff(open, 9, 12, 1989, 10, 0, 0)));
    }
  }
}

}  // namespace
