// Two terminals on one suite: a LOG-OFF waiting at one of its dialogs holds
// nobody else, and one entry closed from two terminals is appended once,
// with the total that was shown.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "harness.h"
#include "ledger_live.h"

namespace {

using harness::RunResult;
using harness::ScreenShot;
using harness::stampedOff;
using records::LogRecord;

const std::string kStep = harness::kIdle;
constexpr const char* kClosedElsewhere =
    "LOGS.TMP changed meanwhile: the entry was closed elsewhere, nothing appended";

class TwoTerminals : public ::testing::Test {
 protected:
  harness::Suite suite;
  const harness::fs::path printer = suite.root / "printer.txt";
  void SetUp() override {
    harness::fs::create_directories(suite.root / "WORK");
    suite.config({"--name", "Tom", "--use", "Games"});
  }
  void openEntry(const LogRecord& r) const { suite.write("LOGS.TMP", harness::bytesOf(r)); }
  std::vector<uint8_t> prm() const { return suite.read("logs.prm"); }
  // A LOG-OFF from C:\WORK that prints to the test's printer file.
  std::unique_ptr<ledger::LiveRun> logOff(const std::string& clock, bool print = false,
                                          const std::string& statuses = "144") const {
    ledger::LiveOptions o{
        .cwd = "WORK",
        .env = {{"TALLIX_PRINTER", printer.string()}, {"TALLIX_PRINTER_STATUS", statuses}}};
    if (print) o.args = {"/P"};
    return std::make_unique<ledger::LiveRun>(suite, "log-off", clock, o);
  }
};

// The "*** Total Secs:" and "OFF:" rows of an entry total on a screen.
std::string shownTotal(const ScreenShot& s) {
  const int row = s.rowOf("*** Total Secs: ");
  if (row == 0) return "";
  return s.text(2, row, 30) + "|" + s.text(2, row + 3, 30);
}

TEST_F(TwoTerminals, ALogOffAtADialogHoldsNoLogInOnAnotherTerminal) {
  struct Case {
    const char* dialog;
    LogRecord entry;
    bool print;
    const char* statuses;
    const char* answer;
    const char* shown;  // on the dialog's screen
  };
  const Case kCases[] = {
      {"later date", harness::makeRecord("Tom", "Games", "a", 8, 12, 1989, 8, 0, 0), false, "144",
       "n", "DATE LATER than the one you logged"},
      {"negative time", harness::makeRecord("Tom", "Games", "b", 9, 12, 1989, 10, 30, 0), false,
       "144", "x", "You have recorded negative time on the"},
      {"printer", harness::makeRecord("Tom", "Games", "c", 9, 12, 1989, 9, 0, 0), true, "0,144",
       "a", "Printer is OFF LINE"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.dialog);
    harness::fs::remove(suite.dir / "logs.prm");
    openEntry(c.entry);
    auto off = logOff("1989-12-09 10:00:00", c.print, c.statuses);
    off->send("{snap dialog}");
    const ScreenShot* dialog = off->waitForScreen("dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->contains(c.shown)) << dialog->dump();
    EXPECT_FALSE(ledger::lockHeldElsewhere(suite.dir / "logs.lck"));

    // Another terminal: LOG-IN reads the entry at once and offers LOG-OFF.
    const RunResult in = suite.logIn("{snap offer}\n", {.clock = "1989-12-09 10:01:00"});
    EXPECT_EQ(in.exitCode, 0) << in.output << in.last().dump();
    const ScreenShot* offer = in.find("offer");
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(offer->contains("Tom      is already")) << offer->dump();
    EXPECT_FALSE(offer->contains("Waiting for another terminal"));

    off->send(c.answer);
    EXPECT_EQ(off->finish(), 0);
    EXPECT_FALSE(suite.exists("LOGS.TMP"));
    EXPECT_EQ(prm(), harness::bytesOf(stampedOff(c.entry, 9, 12, 1989, 10, 0, 0)));
  }
}

TEST_F(TwoTerminals, TwoLogOffsOfOneEntryAppendItOnceWithTheTotalShown) {
  const LogRecord entry = harness::makeRecord("Tom", "Games", "", 8, 12, 1989, 8, 0, 0);
  struct Case {
    const char* what;
    bool print;       // the first waits at its printer dialog, having stamped the entry
    bool firstFirst;  // the first to start answers first
  };
  const Case kCases[] = {
      {"both at the clock question, the first answers first", false, true},
      {"both at the clock question, the second answers first", false, false},
      {"at the printer dialog, the first answers first", true, true},
      {"at the printer dialog, the second answers first", true, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    harness::fs::remove(suite.dir / "logs.prm");
    openEntry(entry);
    auto first = logOff("1989-12-09 10:00:00", c.print, "0,144");
    if (c.print) {
      // Stamped and at its printer dialog: the entry total is shown.
      first->send("n{snap dialog}");
    } else {
      first->send("{snap dialog}");
    }
    ASSERT_NE(first->waitForScreen("dialog"), nullptr);
    // Started five minutes later on its own clock: a stamped entry is taken
    // as it is, an open one gets this run's stamp.
    auto second = logOff("1989-12-09 10:05:00", c.print, "0,144");
    second->send("{snap dialog}");
    const ScreenShot* secondDialog = second->waitForScreen("dialog");
    ASSERT_NE(secondDialog, nullptr);
    EXPECT_EQ(secondDialog->contains("Printer is OFF LINE"), c.print) << secondDialog->dump();

    ledger::LiveRun& early = c.firstFirst ? *first : *second;
    ledger::LiveRun& late = c.firstFirst ? *second : *first;
    const std::string answer = c.print ? "a" : "n";
    early.send(answer);
    EXPECT_EQ(early.finish(), 0);
    late.send(answer);
    EXPECT_EQ(late.finish(), 0);

    const std::vector<records::LogRecord> log = harness::readLog(prm());
    ASSERT_EQ(log.size(), 1u) << "appended once";
    EXPECT_EQ(prm().size(), 73u);
    EXPECT_FALSE(suite.exists("LOGS.TMP"));
    // The stamp is the one of the run that stamped first.
    const bool firstStamped = c.print || c.firstFirst;
    EXPECT_EQ(harness::bytesOf(log[0]),
              harness::bytesOf(stampedOff(entry, 9, 12, 1989, 10, firstStamped ? 0 : 5, 0)));
    const std::string recorded = firstStamped
                                     ? harness::padded("*** Total Secs: 93600", 30) + "|" +
                                           harness::padded("OFF:  Dec 9,1989  10:00:00", 30)
                                     : harness::padded("*** Total Secs: 93900", 30) + "|" +
                                           harness::padded("OFF:  Dec 9,1989  10:05:00", 30);
    const ScreenShot* earlyEnd = early.shot("exit 0");
    ASSERT_NE(earlyEnd, nullptr);
    EXPECT_EQ(shownTotal(*earlyEnd), recorded) << earlyEnd->dump();
    const ScreenShot* lateEnd = late.shot("exit 0");
    ASSERT_NE(lateEnd, nullptr);
    EXPECT_EQ(lateEnd->text(1, 18, 80), harness::padded(kClosedElsewhere, 80)) << lateEnd->dump();
    // A total the late run shows is the recorded one, or none at all.
    const std::string lateTotal = shownTotal(*lateEnd);
    EXPECT_TRUE(lateTotal.empty() || lateTotal == recorded) << lateTotal;
    EXPECT_EQ(lateTotal.empty(), !c.print);
  }
}

TEST_F(TwoTerminals, AnEntryStampedElsewhereSinceItWasReadIsLeftToThatRun) {
  // Both read the open entry; the first stamps it and waits at its printer
  // dialog, so LOGS.TMP is still there, with other bytes, when the second
  // answers its clock question.
  const LogRecord entry = harness::makeRecord("Tom", "Games", "", 8, 12, 1989, 8, 0, 0);
  openEntry(entry);
  auto first = logOff("1989-12-09 10:00:00", true, "0,144");
  first->send("{snap question}");
  ASSERT_NE(first->waitForScreen("question"), nullptr);
  auto second = logOff("1989-12-09 10:05:00", true, "0,144");
  second->send("{snap question}");
  ASSERT_NE(second->waitForScreen("question"), nullptr);
  first->send("n{snap printer}");
  ASSERT_NE(first->waitForScreen("printer"), nullptr);
  const std::vector<uint8_t> stamped = harness::bytesOf(stampedOff(entry, 9, 12, 1989, 10, 0, 0));
  ASSERT_EQ(suite.read("LOGS.TMP"), stamped);

  second->send("n");
  EXPECT_EQ(second->finish(), 0);
  const ScreenShot* end = second->shot("exit 0");
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->text(1, 18, 80), harness::padded(kClosedElsewhere, 80)) << end->dump();
  EXPECT_EQ(shownTotal(*end), "");
  EXPECT_EQ(suite.read("LOGS.TMP"), stamped) << "the first run's stamp stays";
  EXPECT_FALSE(suite.exists("logs.prm"));

  first->send("a");
  EXPECT_EQ(first->finish(), 0);
  EXPECT_EQ(prm(), stamped);
  EXPECT_FALSE(suite.exists("LOGS.TMP"));
  EXPECT_EQ(harness::readText(printer).find("10:05"), std::string::npos)
      << "printed once, by the first";
}

TEST_F(TwoTerminals, AnEntryClosedAndOpenedAgainElsewhereIsLeftAlone) {
  const LogRecord old = harness::makeRecord("Tom", "Games", "", 8, 12, 1989, 8, 0, 0);
  openEntry(old);
  auto off = logOff("1989-12-09 10:00:00");
  off->send("{snap dialog}");
  ASSERT_NE(off->waitForScreen("dialog"), nullptr);

  // Meanwhile LOG-IN on another terminal runs LOG-OFF on "Y" (which answers
  // its own clock question) and logs Tom on anew.
  const RunResult in = suite.logIn(
      "Y"
      "n" +
          kStep + "{snap pick}{F10}" + kStep,
      {.clock = "1989-12-09 11:00:00"});
  EXPECT_EQ(in.exitCode, 0) << in.output << in.last().dump();
  ASSERT_NE(in.find("pick"), nullptr);
  const LogRecord fresh = harness::makeRecord("Tom", "Games", "", 9, 12, 1989, 11, 0, 0);
  ASSERT_EQ(suite.read("logs.tmp"), harness::bytesOf(fresh));
  const std::vector<uint8_t> closed = harness::bytesOf(stampedOff(old, 9, 12, 1989, 11, 0, 0));
  ASSERT_EQ(prm(), closed);

  off->send("n");
  EXPECT_EQ(off->finish(), 0);
  const ScreenShot* end = off->shot("exit 0");
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->text(1, 18, 80), harness::padded(kClosedElsewhere, 80)) << end->dump();
  EXPECT_EQ(prm(), closed) << "nothing appended";
  EXPECT_EQ(suite.read("logs.tmp"), harness::bytesOf(fresh)) << "the new entry stays open";
}

}  // namespace
