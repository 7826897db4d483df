// tallylog as a user runs it: the program of bin/ in a suite directory with
// real files, its standard output and error read back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

namespace fs = harness::fs;
using harness::logOf;
using harness::makeRecord;
using harness::stampedOff;

// The tests follow a user's session: each starts from the three entries of threeDays(), runs
// commands through run(), and checks the printed text, the exit code and the files left behind.
// Exit code 2 stands for arguments that cannot be used, 1 for a sound command that the state of
// the files rules out or that finds a mismatch. Ledger bytes are saved before a step and compared
// after it, so a refusal must leave them identical. Some tests also run tallysum or log-off on the
// same directory, to check that the programs agree about ledger and journal.
const std::string kClock = "2026-12-20 18:00:00";

// The numbers run day, month, year, hour, minute, second. The entries differ on purpose: one hour
// within a day, 23 hours across midnight as after a forgotten log-off, and half an hour with an
// empty comment.
std::vector<records::LogRecord> threeDays() {
  return {
      stampedOff(makeRecord("Tom", "Games", "first", 14, 12, 2026, 9, 0, 0), 14, 12, 2026, 10, 0,
                 0),
      stampedOff(makeRecord("Ann", "Budget", "night", 15, 12, 2026, 9, 0, 0), 16, 12, 2026, 8, 0,
                 0),
      stampedOff(makeRecord("Bob", "Games", "", 17, 12, 2026, 13, 0, 0), 17, 12, 2026, 13, 30, 0),
  };
}

class Tallylog : public ::testing::Test {
 protected:
  // The copy and the ledger are made anew for each test, and there is no journal yet; several
  // tests rely on its absence.
  void SetUp() override {
    fs::copy_file(fs::path(TALLIX_BIN_DIR) / "tallylog", suite.dir / "tallylog");
    suite.write("LOGS.PRM", logOf(threeDays()));
  }
  // The clock decides what counts as after now and which date the journal and seals carry. env is
  // there for runs that need a certain locale.
  harness::RunResult run(std::vector<std::string> args, const std::string& clock = kClock,
                         std::vector<std::pair<std::string, std::string>> env = {}) const {
    harness::Options o;
    o.args = std::move(args);
    o.clock = clock;
    o.env = std::move(env);
    return suite.run("tallylog", "", o);
  }
  std::string journal() const { return harness::readText(suite.dir / "logs.aud"); }
  harness::Suite suite;
};

TEST_F(Tallylog, CorrectionsAreJournaledUndoneAndVerified) {
  const harness::RunResult list = run({"list"});
  ASSERT_EQ(list.exitCode, 0) << list.output;
  // The whole text is compared, so column widths count too. Entry 3 has no comment, and its line
  // ends right after the use, without trailing blanks.
  EXPECT_EQ(list.output,
            "      1  2026-12-14 09:00:00  2026-12-14 10:00:00     1:00:00  Tom       Games     "
            "first\n"
            "      2  2026-12-15 09:00:00  2026-12-16 08:00:00    23:00:00  Ann       Budget    "
            "night\n"
            "      3  2026-12-17 13:00:00  2026-12-17 13:30:00     0:30:00  Bob       Games\n");

  // The filter ignores case, as "games" finds "Games". The entries keep their ledger numbers 1 and
  // 3 instead of being counted afresh, so a number from a filtered list can be given to amend or
  // delete. Half an hour is 1800 seconds, or 0.5000 hours.
  const harness::RunResult csv = run({"list", "--format", "csv", "--use", "games"});
  EXPECT_EQ(csv.output,
            "entry,name,use,log_on,log_off,seconds,hours,comment\r\n"
            "1,Tom,Games,2026-12-14 09:00:00,2026-12-14 10:00:00,3600,1.0000,first\r\n"
            "3,Bob,Games,2026-12-17 13:00:00,2026-12-17 13:30:00,1800,0.5000,\r\n");

  // The forgotten log-off of entry 2, a period worked without logging on,
  // a delete and its undo.
  harness::RunResult r = run({"amend", "2", "--off", "2026-12-15 17:00:00"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("before: 2026-12-15 09:00:00  2026-12-16 08:00:00"), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("after:  2026-12-15 09:00:00  2026-12-15 17:00:00"), std::string::npos)
      << r.output;
  r = run({"add", "--name", "Ann", "--use", "Budget", "--on", "2026-12-18T14:00:00", "--off",
           "2026-12-18 16:00:00", "--comment", "at home"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // Taken after the amend and the add, so the undo further down has to take back the delete alone
  // and leave those two in place.
  const std::vector<uint8_t> beforeDelete = suite.read("LOGS.PRM");
  ASSERT_EQ(run({"delete", "1"}).exitCode, 0);
  EXPECT_EQ(harness::readLog(suite.read("LOGS.PRM")).size(), 3u);
  r = run({"undo"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(suite.read("LOGS.PRM"), beforeDelete) << "the undo puts entry 1 back where it was";

  const std::vector<records::LogRecord> log = harness::readLog(suite.read("LOGS.PRM"));
  ASSERT_EQ(log.size(), 4u);
  // Entries count from 1 and the vector from 0, so index 1 is entry 2, the amended one.
  EXPECT_EQ(log[1].logOff.hour, 17);
  EXPECT_EQ(log[1].logOff.day, 15);
  EXPECT_EQ(log[1].comment.str(), "night") << "the fields not named are kept";
  EXPECT_EQ(log[3].name.str(), "Ann     ") << "padded to 8 as LOG-IN stores a typed name";
  EXPECT_EQ(log[3].comment.str(), "at home");

  // TALLYSUM totals the corrected ledger.
  harness::Options o;
  o.args = {"report", "--name", "ann"};
  o.clock = kClock;
  const harness::RunResult report = suite.run("tallysum", "", o);
  // Ann's entry 2 now runs from 09:00 to 17:00, 8 hours, and the added entry 4 gives 2 more.
  // Without the amend the total would be 23 + 2 = 25.
  EXPECT_NE(report.output.find("TOTAL:  Hours: 10  Minutes: 0"), std::string::npos)
      << report.output;

  const harness::RunResult shown = run({"journal"});
  ASSERT_EQ(shown.exitCode, 0) << shown.output;
  EXPECT_NE(shown.output.find("#1 2026-12-20 18:00 root journal started: 3 entries\n"),
            std::string::npos)
      << shown.output;
  EXPECT_NE(shown.output.find("amend entry 2: log-off 2026-12-16 08:00:00 -> 2026-12-15 17:00:00"),
            std::string::npos)
      << shown.output;
  EXPECT_NE(shown.output.find("add entry 4"), std::string::npos);
  EXPECT_NE(shown.output.find("delete entry 1"), std::string::npos);
  // The journal's start takes #1, the amend #2, the add #3 and the delete #4, so the undo refers
  // to #4.
  EXPECT_NE(shown.output.find("undo of #4: entry 1 back"), std::string::npos) << shown.output;

  r = run({"verify"});
  EXPECT_EQ(r.exitCode, 0) << r.output;

  // A seal, then one byte changed by hand in the comment of entry 3.
  r = run({"seal"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // A seal is the number of entries, a colon, 32 characters and the newline: 2 + 32 + 1 = 35.
  ASSERT_EQ(r.output.size(), std::string("4:").size() + 32 + 1) << r.output;
  EXPECT_EQ(r.output.substr(0, 2), "4:");
  // The newline is cut off because the bare text is used twice more, as an argument of verify and
  // inside the summary's ledger line.
  const std::string seal = r.output.substr(0, r.output.size() - 1);
  // Passing here shows that the failure after the byte edit is due to that edit and not to the
  // seal.
  EXPECT_EQ(run({"verify"}).exitCode, 0);
  // TALLYSUM's summary seals what it totalled: the same text.
  o.args = {"summary", "--by",
            "name",    "--seal",
            "--log",   (suite.dir / "LOGS.PRM").string(),
            "--log",   (suite.dir / "LOGS.PRM").string()};
  const harness::RunResult summary = suite.run("tallysum", "", o);
  EXPECT_EQ(summary.exitCode, 0) << summary.output;
  // The same ledger named twice is read and sealed once.
  const std::string sealLine = "\nledger " + seal + "\n";
  EXPECT_NE(summary.output.find(sealLine), std::string::npos) << summary.output;
  // A ledger sealed twice would print a second ledger line straight after the first, which is what
  // this search looks for.
  EXPECT_EQ(summary.output.find(sealLine + "ledger "), std::string::npos) << summary.output;
  // A seal cannot be combined with CSV output; exit code 2 marks it as a wrong use of the
  // arguments.
  o.args = {"summary", "--by", "name", "--seal", "--format", "csv"};
  EXPECT_EQ(suite.run("tallysum", "", o).exitCode, 2);
  std::vector<uint8_t> bytes = suite.read("LOGS.PRM");
  // Two whole records of 73 bytes come first, so this is byte 33 of entry 3. A single bit flips
  // and the size stays, which is why verify still speaks of entries 1-4 on both sides.
  bytes[2 * 73 + 33] ^= 0x20;
  suite.write("LOGS.PRM", bytes);
  r = run({"verify"});
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("entries 1-4 of the seal of 2026-12-20 (now 1-4) differ"),
            std::string::npos)
      << r.output;
  // The seal text kept outside the journal has to expose the edit as well.
  r = run({"verify", "--seal", seal});
  EXPECT_EQ(r.exitCode, 1) << r.output;
  // A second seal would bless the edit: refused, the journal as it was.
  const std::vector<uint8_t> journal = suite.read("logs.aud");
  r = run({"seal"});
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_EQ(r.output,
            "tallylog: LOGS.PRM is not as logs.aud last left it (see tallylog verify): not "
            "sealed\n");
  EXPECT_EQ(suite.read("logs.aud"), journal);
  EXPECT_EQ(run({"verify"}).exitCode, 1);
  // This seal is well formed and names the right number of entries, 4, but was never issued. It
  // must be answered as matching no state, not as a malformed argument.
  EXPECT_EQ(run({"verify", "--seal", "4:0123456789abcdef0123456789abcdef"}).output,
            "tallylog: no state of the journal matches this seal (an older logs.aud, or LOGS.PRM "
            "edited since it was sealed)\n");
}

TEST_F(Tallylog, BadArgumentsChangeNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Some cases sit just past a limit: entry 4 of a ledger of 3, hour 24, a log-off on the day
  // after the test clock. "-1" is taken for an option before it can be a number. In the comment
  // case the é exists in code page 437 and the euro sign does not, so only the latter is named.
  const std::vector<Case> cases = {
      {{"amend", "0", "--comment", "x"}, "not '0'"},
      {{"amend", "-1", "--comment", "x"}, "unknown option '-1'"},
      {{"amend", "4", "--comment", "x"}, "no entry 4: LOGS.PRM holds 3 entries"},
      {{"delete", "99"}, "no entry 99"},
      {{"delete", "two"}, "not 'two'"},
      {{"amend", "1"}, "nothing to change"},
      {{"amend", "1", "--on", "2026-02-30 09:00:00"}, "a real date and time"},
      {{"amend", "1", "--off", "2026-12-14 24:00:00"}, "a real date and time"},
      {{"amend", "1", "--off", "2026-12-14 08:00:00"}, "is before the log-on"},
      {{"amend", "1", "--off", "2026-12-21 08:00:00"}, "is after now"},
      {{"amend", "1", "--on", "1979-12-31 09:00:00"}, "not within 1980-01-01 to 2099-12-31"},
      {{"amend", "1", "--name", "Christopher"}, "longer than 8 characters"},
      {{"amend", "1", "--name", "   "}, "not blanks"},
      {{"amend", "1", "--use", "Other1"}, "Other1"},
      {{"amend", "1", "--comment", "caf\xc3\xa9 \xe2\x82\xac"}, "'\xe2\x82\xac' is no character"},
      {{"add", "--name", "Ann", "--use", "Budget", "--on", "2026-12-18 14:00:00"}, "are needed"},
      {{"undo", "3"}, "unexpected argument '3'"},
      {{"frobnicate"}, "unknown command"},
  };
  const std::vector<uint8_t> before = suite.read("LOGS.PRM");
  for (const Case& c : cases) {
    // The UTF-8 locale makes the bytes of the accented case count as characters, so the message
    // can name the one that does not fit.
    const harness::RunResult r = run(c.args, kClock, {{"LC_ALL", "C.UTF-8"}});
    EXPECT_EQ(r.exitCode, 2) << c.args[0] << " " << c.args.back() << ": " << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    // The first newline must also be the last character, which proves a single line.
    EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << "one line: " << r.output;
    EXPECT_EQ(suite.read("LOGS.PRM"), before) << r.output;
    // No journal may be started by a bad command. As nothing is left behind, the cases do not
    // affect one another and their order is free.
    EXPECT_FALSE(fs::exists(suite.dir / "logs.aud")) << r.output;
  }
  // A change that changes nothing is refused, not a bad argument.
  harness::RunResult same = run({"amend", "1", "--comment", "first"});
  // The arguments are sound and only the ledger's content stands against them, hence 1 and not the
  // 2 of the cases above.
  EXPECT_EQ(same.exitCode, 1) << same.output;
  EXPECT_NE(same.output.find("holds this already"), std::string::npos) << same.output;
  // --force takes a real stamp outside the checks, never an unreal one.
  EXPECT_EQ(run({"amend", "1", "--off", "2026-12-14 08:00:00", "--force"}).exitCode, 0);
  // 2026 is no leap year, so February 29 does not exist and --force cannot help.
  EXPECT_EQ(run({"amend", "1", "--on", "2026-02-29 09:00:00", "--force"}).exitCode, 2);
  // A name in the locale's characters is stored in code page 437.
  EXPECT_EQ(
      run({"amend", "2", "--name", "J\xc3\xbcrgen"}, kClock, {{"LC_ALL", "C.UTF-8"}}).exitCode, 0);
  // The ü is byte 81 in code page 437, a single byte instead of two in UTF-8. The name is thus 6
  // characters long and gets 2 blanks to fill its 8.
  EXPECT_EQ(harness::readLog(suite.read("LOGS.PRM"))[1].name.str(), "J\x81rgen  ");
}

// Entry numbers are positions and shift when an earlier entry is deleted. --expect-on ties a
// command to the log-on time the user saw: the stamp of entry 1 is refused for entry 2, and its
// own stamp is accepted, here written with a T.
TEST_F(Tallylog, ExpectOnRefusesAnotherEntry) {
  harness::RunResult r = run({"delete", "2", "--expect-on", "2026-12-14 09:00:00"});
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("entry 2 was logged on at 2026-12-15 09:00:00"), std::string::npos)
      << r.output;
  EXPECT_EQ(harness::readLog(suite.read("LOGS.PRM")).size(), 3u);
  r = run({"delete", "2", "--expect-on", "2026-12-15T09:00:00"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(harness::readLog(suite.read("LOGS.PRM")).size(), 2u);
}

TEST_F(Tallylog, AnOpenLogOffStopsEveryChange) {
  // A record without a log-off stamp is somebody still logged on; the same record stamped is a
  // log-off that has begun but not ended.
  const records::LogRecord open = makeRecord("Eve", "Games", "", 20, 12, 2026, 9, 0, 0);
  const std::vector<uint8_t> before = suite.read("LOGS.PRM");
  struct Case {
    std::vector<uint8_t> tmp;
    std::string message;
  };
  std::vector<uint8_t> damaged = harness::bytesOf(open);
  // The first byte is the length of the name, and 30 is more than the 8 characters the field can
  // hold.
  damaged[0] = 30;
  const std::vector<Case> cases = {
      {harness::bytesOf(stampedOff(open, 20, 12, 2026, 17, 0, 0)),
       "LOGS.TMP holds an entry being logged off: finish the log-off first"},
      {std::vector<uint8_t>(20, 1), "LOGS.TMP cannot be read: finish the log-off first"},
      {damaged, "LOGS.TMP is damaged (a name longer than 8 characters): finish the log-off first"},
  };
  // Each round overwrites LOGS.TMP, and the ledger is compared with the bytes saved before the
  // first round, so a change slipping through in one case would show.
  for (const Case& c : cases) {
    suite.write("LOGS.TMP", c.tmp);
    const harness::RunResult r = run({"amend", "1", "--comment", "late"});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_EQ(r.output, "tallylog: " + c.message + "\n");
    EXPECT_EQ(suite.read("LOGS.PRM"), before);
  }
  // Somebody logged on (no log-off begun) does not stop a correction.
  suite.write("LOGS.TMP", harness::bytesOf(open));
  EXPECT_EQ(run({"amend", "1", "--comment", "late"}).exitCode, 0);
}

TEST_F(Tallylog, ATornTailIsDroppedAndKeptInTheJournal) {
  std::vector<uint8_t> bytes = suite.read("LOGS.PRM");
  const std::vector<uint8_t> whole = bytes;
  // A length byte of 8 with only four characters after it looks like an append that broke off
  // inside the name. 5 bytes are far short of a 73-byte record, so they cannot pass for an entry.
  bytes.insert(bytes.end(), {0x08, 'H', 'A', 'L', 'F'});
  suite.write("LOGS.PRM", bytes);
  harness::RunResult r = run({"list"});
  EXPECT_NE(r.output.find("(5 bytes after the last whole entry: an interrupted append)"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(run({"seal"}).exitCode, 0);
  r = run({"verify"});
  // Such a remainder is reported but is no mismatch: the sealed entries are all there, so verify
  // still ends with 0.
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("an interrupted append left 5 bytes after entry 3"), std::string::npos)
      << r.output;
  r = run({"amend", "3", "--comment", "mended"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // The amend writes whole entries only, so the file shrinks from 224 bytes to 3 * 73 = 219.
  EXPECT_EQ(suite.read("LOGS.PRM").size(), whole.size());
  // These are the five dropped bytes in hex: 08, then 48 41 4c 46 for HALF. Nothing taken out of
  // the ledger is lost without a trace.
  EXPECT_NE(journal().find(" tail=0848414c46 "), std::string::npos) << journal();
  EXPECT_EQ(run({"verify"}).exitCode, 0);
}

TEST_F(Tallylog, ADamagedRecordIsShownAsItIsAndChangedOnlyWhole) {
  std::vector<uint8_t> bytes = suite.read("LOGS.PRM");
  bytes[73 + 10] = 13;  // entry 2's log-on month
  suite.write("LOGS.PRM", bytes);
  harness::RunResult r = run({"list"});
  // The impossible month 13 is printed as stored, and no duration is worked out from it.
  EXPECT_NE(r.output.find("      2  2026-13-15 09:00:00  2026-12-16 08:00:00  ** No Times **  Ann"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("(damaged: a log-on date that does not exist)"), std::string::npos);
  // Changing the comment alone would write the bad date back, so a damaged entry can only be
  // removed or given all five fields anew.
  r = run({"amend", "2", "--comment", "x"});
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("only delete or an amend of all five fields"), std::string::npos);
  r = run({"amend", "2", "--name", "Ann", "--use", "Budget", "--on", "2026-12-15 09:00:00", "--off",
           "2026-12-15 17:00:00", "--comment", "mended"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(harness::readLog(suite.read("LOGS.PRM"))[1].logOn.month, 12);
}

// LOG-OFF's append is journaled with its user where the ledger has a
// journal, and only there.
TEST_F(Tallylog, LogOffsAppendIsJournaledWhereTheLedgerHasAJournal) {
  const records::LogRecord open = makeRecord("Eve", "Games", "", 20, 12, 2026, 9, 0, 0);
  harness::Options off;
  off.clock = kClock;
  suite.write("LOGS.TMP", harness::bytesOf(open));
  // LOG-OFF completes the entry waiting in LOGS.TMP and appends it, taking the ledger from 3
  // entries to 4.
  ASSERT_EQ(suite.run("log-off", "", off).exitCode, 0);
  EXPECT_EQ(harness::readLog(suite.read("LOGS.PRM")).size(), 4u);
  EXPECT_FALSE(fs::exists(suite.dir / "LOGS.AUD") || fs::exists(suite.dir / "logs.aud"))
      << "a suite without a journal appends as it always has";

  // The seal starts the journal. Its start and the seal take #1 and #2, so the next append becomes
  // #3.
  ASSERT_EQ(run({"seal"}).exitCode, 0);
  // The first LOG-OFF has used up the open entry, so the second needs a new one.
  suite.write("LOGS.TMP", harness::bytesOf(open));
  ASSERT_EQ(suite.run("log-off", "", off).exitCode, 0);
  ASSERT_EQ(harness::readLog(suite.read("LOGS.PRM")).size(), 5u);
  harness::RunResult r = run({"journal"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("#3 2026-12-20 18:00 root append entry 5 (log-off)"), std::string::npos)
      << r.output;
  r = run({"verify"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("entry 5 appended by root at 2026-12-20 18:00:00 (log-off)"),
            std::string::npos)
      << r.output;
  // A correction goes on over an attested append, and the seal taken
  // before it still verifies.
  EXPECT_EQ(run({"amend", "5", "--comment", "late"}).exitCode, 0);
  // The seal covers 4 entries and the amend touches entry 5, so the sealed part is still as it was
  // and the journal explains the rest.
  EXPECT_EQ(run({"verify"}).exitCode, 0);
}

}  // namespace
