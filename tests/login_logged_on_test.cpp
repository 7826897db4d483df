// LOG-IN finding an open entry in LOGS.TMP: the dialog, LOG-OFF run as its
// child, the ways out, and an entry that must never be replaced while open.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "harness.h"
#include "ledger_live.h"

namespace {

namespace fs = harness::fs;
using harness::Options;
using harness::RunResult;
using harness::ScreenShot;

// Puts an entry into LOGS.TMP and checks what LOG-IN does with it: decline, run LOG-OFF and go on,
// or report why it cannot. Most tests send all keys at once and look at the screens afterwards.
// The last ones drive a LiveRun, because a second terminal has to act while LOG-IN is waiting. The
// files are compared byte for byte, so a changed or replaced entry shows even when the screen
// looks right.
const std::string kStep = harness::kIdle;

// The date goes in as day, month, year: 5 March 1990, 09:07:03. The dialog's "Last:" row and the
// total of 3177 seconds further down depend on this time.
const records::LogRecord kTom = harness::makeRecord("Tom", "Games", "", 5, 3, 1990, 9, 7, 3);
const records::LogRecord kAnn = harness::makeRecord("Ann", "Mail", "late", 5, 3, 1990, 8, 0, 0);

// A LOG-OFF that ends at once and leaves LOGS.TMP as it is.
void replaceLogOffWithOneThatFails(const harness::Suite& s) {
  // Removed first so that the stream makes a new file; if the entry is a link, writing through it
  // would change the program it points to.
  fs::remove(s.dir / "log-off");
  // The unnamed stream is closed at the end of this statement, so the script is complete on disk
  // before anything starts it.
  std::ofstream(s.dir / "log-off") << "#!/bin/sh\nexit 0\n";
  // A file made by a stream has no execute permission. Without this the start would fail with
  // access denied, which is another case than a LOG-OFF that runs and does nothing.
  fs::permissions(s.dir / "log-off", fs::perms::owner_all);
}

// GoogleTest makes a new fixture object for each test, so every one starts with its own suite, in
// which Tom is configured and also still logged on.
class LogInLoggedOn : public ::testing::Test {
 protected:
  harness::Suite suite;
  void SetUp() override {
    suite.config({"--name", "Tom", "--use", "Games"});
    suite.write("LOGS.TMP", harness::bytesOf(kTom));
  }
};

TEST_F(LogInLoggedOn, DialogNamesWhoAndSinceWhenAndReturnDeclines) {
  harness::fs::create_directories(suite.root / "WORK");
  Options o;
  o.cwd = "WORK";
  const RunResult r = suite.logIn("{snap dialog}\n", o);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const ScreenShot* d = r.find("dialog");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->ch(23, 7), 0xDA) << d->dump();
  EXPECT_EQ(d->text(27, 8, 29), "Tom      is already logged on");
  EXPECT_EQ(d->attr(27, 8), 0x1B);
  // The name is padded to 8 characters from column 27, so "is" starts at 36 and "already" at 39.
  // "logged on" runs from 47 to 55, the two columns tested for the blink.
  EXPECT_EQ(d->attr(39, 8), 0x1B);
  // "logged on" blinks in black on the highlight's blue.
  EXPECT_EQ(d->attr(47, 8), 0x90);
  EXPECT_EQ(d->attr(55, 8), 0x90);
  EXPECT_EQ(d->text(27, 9, 29), "Last: Mar 5, 1990 AT 09:07:03");
  EXPECT_EQ(d->attr(27, 9), 0x0B);
  EXPECT_EQ(d->text(24, 11, 35), "Do you want to LOG-OFF first? Y / N");
  EXPECT_EQ(d->text(24, 12, 25), "(Press Return for No)   N");
  // The text of 25 characters starts at column 24, so the cursor at 48 stands on the preset N that
  // Return accepts.
  EXPECT_EQ(d->cursorX, 48);
  EXPECT_EQ(d->cursorY, 12);
  EXPECT_EQ(d->bells, 2);
  EXPECT_EQ(suite.read("LOGS.TMP"), harness::bytesOf(kTom));
  EXPECT_FALSE(suite.exists("logs.prm"));
  EXPECT_EQ(r.last().dir, "C:\\WORK");
}

TEST_F(LogInLoggedOn, LogOffMissing) {
  fs::remove(suite.dir / "log-off");
  const RunResult r = suite.logIn("y{snap message}x");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const ScreenShot* m = r.find("message");
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->contains("Log-off File not Found")) << m->dump();
  EXPECT_TRUE(m->contains("Press Return to continue"));
  // The column is fixed but the row is looked up, so the message may move down the screen without
  // breaking the test.
  EXPECT_EQ(m->attr(24, m->rowOf("Log-off File not Found")), 0x1B);
  EXPECT_EQ(suite.read("LOGS.TMP"), harness::bytesOf(kTom));
}

TEST_F(LogInLoggedOn, LogOffThatCannotBeStartedForAnotherReason) {
  struct Case {
    const char* what;
    // The lambdas capture nothing and so convert to a plain function pointer. Each gets the
    // LOG-OFF of the suite made for its case, not the fixture's.
    void (*prepare)(const fs::path& logOff);
  };
  // The start fails with access denied (code 5): the table's last line.
  const Case cases[] = {
      {"not executable",
       [](const fs::path& f) { fs::permissions(f, static_cast<fs::perms>(0644)); }},
      {"a directory",
       [](const fs::path& f) {
         // The name has to be free first: create_directory does not replace a file.
         fs::remove(f);
         fs::create_directory(f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    harness::Suite s;
    s.config({"--name", "Tom", "--use", "Games"});
    s.write("LOGS.TMP", harness::bytesOf(kTom));
    c.prepare(s.dir / "log-off");
    const RunResult r = s.logIn("y{snap message}x");
    EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();
    const ScreenShot* m = r.find("message");
    ASSERT_NE(m, nullptr) << r.last().dump();
    const int row = m->rowOf("Disk is write protected");
    // rowOf gives 0 when the text is not on the screen, since rows count from 1. The row is used
    // as a coordinate below, so the test stops here.
    ASSERT_NE(row, 0) << m->dump();
    EXPECT_EQ(m->text(24, row, 23), "Disk is write protected");
    EXPECT_EQ(m->attr(24, row), 0x1B);
    EXPECT_EQ(m->text(24, row + 1, 24), "Press Return to continue");
    EXPECT_FALSE(m->contains("Log-off File not Found"));
    // Every screen records the program that drew it; a single one from log-off would mean that the
    // start had succeeded after all.
    bool logOffRan = false;
    for (const ScreenShot& shot : r.screens) logOffRan = logOffRan || shot.program == "log-off";
    EXPECT_FALSE(logOffRan);
    EXPECT_EQ(s.read("LOGS.TMP"), harness::bytesOf(kTom));
    EXPECT_FALSE(s.exists("logs.prm"));
    EXPECT_EQ(r.last().dir, "C:\\LOGS");
  }
}

TEST_F(LogInLoggedOn, EmptyLogsTmpIsAReadError) {
  suite.write("LOGS.TMP", {});
  // The file exists with no record in it, which must not pass for "nobody logged on". No keys are
  // sent, because the run ends by itself after its pause.
  const RunResult r = suite.logIn("");
  EXPECT_EQ(r.exitCode, 1) << r.output;
  const ScreenShot& e = r.last();
  EXPECT_EQ(e.label, "exit 1");
  EXPECT_TRUE(e.contains(" A Read Error on the disk has occurred")) << e.dump();
  EXPECT_EQ(e.pausedMs, 2500);
  EXPECT_EQ(e.bells, 1);
  EXPECT_TRUE(suite.read("LOGS.TMP").empty());
}

TEST_F(LogInLoggedOn, LogsTmpThatCannotBeOpenedIsNeverReplaced) {
  fs::remove(suite.dir / "LOGS.TMP");
  // A directory under that name is there but cannot be read as a record. The F10 below would
  // accept a log-on if LOG-IN wrongly took the entry for missing and went on to the pick screen.
  fs::create_directory(suite.dir / "LOGS.TMP");
  const RunResult r = suite.logIn("{F10}");
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_TRUE(r.last().contains(" A Read Error on the disk has occurred")) << r.last().dump();
  EXPECT_TRUE(fs::is_directory(suite.dir / "LOGS.TMP"));
}

TEST_F(LogInLoggedOn, YesRunsLogOffThenTheLogOnGoesOnWithThePassword) {
  // Ann is configured while Tom is still logged on, so the closed entry and the new one cannot be
  // mistaken for each other.
  suite.config({"--name", "Ann", "--use", "Mail"}, "abc");
  suite.write("LOGS.TMP", harness::bytesOf(kTom));
  Options o;
  o.clock = "1990-03-05 10:00:00";
  // Password, the dialog, LOG-OFF, the password again, the pick screen.
  const RunResult r =
      suite.logIn("abc\n{snap dialog}Y" + kStep + "{snap again}abc\n{snap pick}{F10}" + kStep, o);
  EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  ASSERT_NE(r.find("dialog"), nullptr);
  EXPECT_TRUE(r.find("dialog")->contains("is already"));
  bool logOffRan = false;
  for (const ScreenShot& s : r.screens) logOffRan = logOffRan || s.program == "log-off";
  EXPECT_TRUE(logOffRan);
  const ScreenShot* again = r.find("again");
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->contains("Enter Password: ")) << again->dump();
  EXPECT_TRUE(again->contains("TALLIX Ver 2.0"));
  EXPECT_TRUE(again->contains("Time is:  10:00:00"));
  const ScreenShot* p = r.find("pick");
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->contains("Ann      ")) << p->dump();

  // Tom's own entry with only the log-off stamp added, at the clock of this run. Ann's entry below
  // is stamped with the same 10:00:00.
  EXPECT_EQ(suite.read("logs.prm"),
            harness::bytesOf(harness::stampedOff(kTom, 5, 3, 1990, 10, 0, 0)));
  EXPECT_EQ(suite.read("logs.tmp"),
            harness::bytesOf(harness::makeRecord("Ann", "Mail", "", 5, 3, 1990, 10, 0, 0)));
}

// LOG-OFF's total stays on the terminal after it ends, until a key (which
// goes no further) or 10 s.
TEST_F(LogInLoggedOn, LogOffsTotalStaysUntilAKeyOrTenSeconds) {
  // The first round lets the time run out, the second presses a key; the rest of the keys are the
  // same in both.
  long waited[2] = {0, 0};
  const std::string afterLogOff[2] = {kStep, "x"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(afterLogOff[i]);
    // The first round leaves a new entry and a log behind. Both go before the second, or it would
    // start with two records. Removing a file that is not there is no error.
    for (const std::string file : {"logs.tmp", "logs.prm", "LOGS.PRM"})
      fs::remove(suite.dir / file);
    suite.write("LOGS.TMP", harness::bytesOf(kTom));
    const RunResult r = suite.logIn("{snap dialog}Y" + afterLogOff[i] + "{snap pick}{F10}" + kStep,
                                    {.clock = "1990-03-05 10:00:00"});
    EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();
    // Both screens are dereferenced in the next line.
    ASSERT_TRUE(r.find("dialog") && r.find("pick")) << r.last().dump();
    // Only the pauses between the two screens count, so whatever came before the dialog drops out.
    waited[i] = r.find("pick")->pausedMs - r.find("dialog")->pausedMs;
    EXPECT_EQ(harness::readLog(suite.read("logs.tmp")).at(0).name.str(), "Tom     ");
  }
  // Pauses common to both rounds cancel, which leaves just the 10 seconds that the key cut short.
  EXPECT_EQ(waited[0] - waited[1], 10000);
}

TEST_F(LogInLoggedOn, AnEntryLeftStampedIsFinishedByLogOffWithItsStamp) {
  // A LOG-OFF ended between its stamp and its append: LOG-IN offers the
  // entry as still open, and the LOG-OFF it runs records the stamp, asking
  // nothing about the clock, a day later.
  const records::LogRecord stamped = harness::stampedOff(kTom, 5, 3, 1990, 10, 0, 0);
  suite.write("LOGS.TMP", harness::bytesOf(stamped));
  const RunResult r = suite.logIn("{snap dialog}Y" + kStep + "{snap pick}{F10}" + kStep,
                                  {.clock = "1990-03-06 08:00:00"});
  EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  ASSERT_NE(r.find("dialog"), nullptr);
  EXPECT_TRUE(r.find("dialog")->contains("Tom      is already logged on"));
  const ScreenShot* pick = r.find("pick");
  ASSERT_NE(pick, nullptr);
  EXPECT_TRUE(pick->contains("<- Names")) << pick->dump();
  // Counted because the final screen must be the only one: a question about the clock or the time
  // would add another.
  int logOffScreens = 0;
  for (const ScreenShot& s : r.screens) {
    EXPECT_FALSE(s.contains("A Date/Time error has occured")) << s.dump();
    if (s.program == "log-off") {
      ++logOffScreens;
      // 09:07:03 to 10:00:00 is 52 min 57 s, or 3177 seconds. Had LOG-OFF used its own clock, the
      // next day at 08:00:00, the total would be 82377.
      EXPECT_TRUE(s.contains("*** Total Secs: 3177")) << s.dump();
    }
  }
  EXPECT_EQ(logOffScreens, 1) << "LOG-OFF's last screen";
  EXPECT_EQ(suite.read("logs.prm"), harness::bytesOf(stamped));
  // The new entry does take this run's clock, 6 March at 08:00:00.
  EXPECT_EQ(suite.read("logs.tmp"),
            harness::bytesOf(harness::makeRecord("Tom", "Games", "", 6, 3, 1990, 8, 0, 0)));
}

TEST_F(LogInLoggedOn, EntryLeftOpenByLogOffIsOfferedAgainNotReplaced) {
  replaceLogOffWithOneThatFails(suite);
  // Two times Y, each followed by the same dialog, then Return to decline. LOG-IN must look at the
  // file again after LOG-OFF and not rely on its having ended with code 0.
  const RunResult r = suite.logIn("Y{snap again}Y{snap third}\n");
  EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  for (const char* label : {"again", "third"}) {
    const ScreenShot* a = r.find(label);
    ASSERT_NE(a, nullptr) << label;
    EXPECT_EQ(a->text(27, 8, 29), "Tom      is already logged on") << a->dump();
  }
  EXPECT_EQ(suite.read("LOGS.TMP"), harness::bytesOf(kTom));
}

TEST(LogInAccept, EntryWrittenByAnotherTerminalMeanwhileIsNotReplaced) {
  harness::Suite s;
  s.config({"--name", "Tom", "--use", "Games"});
  ledger::LiveRun live(s, "log-in", "1990-03-05 09:07:03");
  live.send(kStep + "{snap pick}");
  // Waiting for the pick screen matters: an entry written earlier could be found by the check at
  // the start, and the one made on F10 would go untested.
  ASSERT_NE(live.waitForScreen("pick"), nullptr);
  // Another terminal logs Ann on while this one shows its pick screen.
  s.write("LOGS.TMP", harness::bytesOf(kAnn));
  // F10 must lead to the dialog and not to a write; Return then declines, so Ann's entry has to
  // survive unchanged.
  live.send("{F10}" + kStep + "{snap dialog}\n");
  EXPECT_EQ(live.finish(), 0);
  const ScreenShot* dialog = live.shot("dialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->contains("Ann      is already logged on")) << dialog->dump();
  EXPECT_EQ(s.read("LOGS.TMP"), harness::bytesOf(kAnn));
}

// An ASSERT in here ends only this helper, so the callers make sure themselves that the screen has
// come.
void expectWaitingMessage(const ScreenShot* waiting) {
  ASSERT_NE(waiting, nullptr);
  EXPECT_EQ(waiting->rowOf("Waiting for another terminal to finish with the log files"), 17)
      << waiting->dump();
  EXPECT_EQ(waiting->text(1, 18, 17), "Enter \"X\" to exit");
  EXPECT_FALSE(waiting->contains("<- Names"));
}

TEST(LogInLockWait, XLeavesTheWaitWithNothingWritten) {
  harness::Suite s;
  s.config({"--name", "Tom", "--use", "Games"});
  ledger::HeldLock lock(s.dir / "logs.lck");
  // Without the lock LOG-IN would not wait, and the "waiting" screen would never appear.
  ASSERT_TRUE(lock.held());
  // Listed after the lock is taken, so that its file counts among those already there. The lambda
  // is called on the spot, which lets the set be const.
  const std::set<std::string> before = [&] {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(s.dir)) names.insert(e.path().filename());
    return names;
  }();
  ledger::LiveRun live(s, "log-in", "1990-03-05 10:00:00");
  live.send(kStep + "{snap waiting}");
  ASSERT_NE(live.waitForScreen("waiting"), nullptr);
  expectWaitingMessage(live.shot("waiting"));
  live.send("x");
  EXPECT_EQ(live.finish(), 0) << "left while the lock is still held";
  ASSERT_NE(live.shot("exit 0"), nullptr);
  EXPECT_EQ(live.shot("exit 0")->dir, "C:\\LOGS");
  std::set<std::string> after;
  for (const auto& e : fs::directory_iterator(s.dir)) after.insert(e.path().filename());
  EXPECT_EQ(after, before);
}

TEST(LogInLockWait, TheLogOnGoesOnOnceTheLockIsReleased) {
  harness::Suite s;
  s.config({"--name", "Tom", "--use", "Games"});
  ledger::HeldLock lock(s.dir / "logs.lck");
  ASSERT_TRUE(lock.held());
  ledger::LiveRun live(s, "log-in", "1990-03-05 10:00:00");
  live.send(kStep + "{snap waiting}");
  ASSERT_NE(live.waitForScreen("waiting"), nullptr);
  expectWaitingMessage(live.shot("waiting"));
  // Checked before the release: from then on LOG-IN is free to write.
  EXPECT_FALSE(s.exists("logs.tmp"));
  // Released by hand, since the lock object lives to the end of the test and finish() below needs
  // LOG-IN to get past its wait.
  lock.release();
  live.send(kStep + "{snap pick}{F10}" + kStep);
  EXPECT_EQ(live.finish(), 0);
  const ScreenShot* pick = live.shot("pick");
  ASSERT_NE(pick, nullptr);
  EXPECT_TRUE(pick->contains("<- Names")) << pick->dump();
  // The waiting lines were taken away with the screen put back.
  EXPECT_FALSE(pick->contains("Waiting for another terminal"));
  EXPECT_EQ(s.read("logs.tmp"),
            harness::bytesOf(harness::makeRecord("Tom", "Games", "", 5, 3, 1990, 10, 0, 0)));
}

}  // namespace
