// tallylog against its own users: a ledger or a journal changed by hand in
// the ways a person passing off an edit would try, each found with exit 1
// and a message that says where; and what must stay true (a copy of the
// suite keeps its history). The subcommands run in this process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "logs/journal.h"
#include "logs/journal_writer.h"
#include "platform/test_support.h"
#include "records/log_record.h"
#include "tallylog/tallylog.h"

namespace tallylog {
namespace {

namespace fs = std::filesystem;

// One ledger record as its raw bytes, 73 of them, from 09:00 to 17:00 of the given day of December
// 2026. The name goes in already padded to eight characters. The bytes come back as a string so
// that a ledger is built by adding records together and compared with readFile's result.
std::string record(const char* name, int day, const char* comment = "") {
  records::LogRecord r;
  r.name.assign(name);
  r.use.assign("BUDGET  ");
  r.comment.assign(comment);
  r.logOn = {2026, 12, day, 9, 0, 0};
  r.logOff = {2026, 12, day, 17, 0, 0};
  const records::LogRecordBytes bytes = records::encodeLogRecord(r);
  return std::string(bytes.begin(), bytes.end());
}

// The entries again with each one's prev the hash of the one before: what
// a person who edits the journal and mends its chain writes.
std::string rechained(std::vector<logs::JournalEntry> entries) {
  // Only prev is computed anew; each entry keeps its other fields, the states it gives among them.
  // So the hash chain of the result holds, and a removed or swapped line can only be found because
  // the entries no longer follow from each other.
  std::string text;
  std::optional<digest::Sha256> prev;
  for (logs::JournalEntry& e : entries) {
    // prev must be set before the entry is formatted, since the hash passed on is that of the line
    // with its own prev in it. The first entry gets an empty prev.
    e.prev = prev;
    const std::string line = logs::formatEntry(e);
    prev = digest::sha256Of(line);
    text += line;
  }
  return text;
}

// A suite in a temporary directory with a ledger of three entries, 1 ANN, 2 BOB and 3 CAROL, and
// no journal until a command makes one. The members are public because the tamper functions in the
// table below reach them through a TallylogTamper reference, which protected access would not
// allow from a test's derived class.
class TallylogTamper : public platform::test_support::TempDirectoryTest {
 public:
  void SetUp() override {
    // The clock is held still, as the expected messages spell out 2026-12-20 18:00:00.
    ASSERT_NO_FATAL_FAILURE(makeBase("tallylog-tamper"));
    set("TALLIX_CLOCK", "2026-12-20 18:00:00");
    ledger = base + "/LOGS.PRM";
    std::ofstream(ledger, std::ios::binary)
        << record("ANN     ", 1) + record("BOB     ", 2) + record("CAROL   ", 3);
  }
  Outcome run(std::vector<std::string> words) {
    // The ledger is read at each call, so a test may point it at another file first. argv points
    // into words, which therefore must not change after the loop.
    words.insert(words.begin(), {"tallylog", "--log", ledger});
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // Each run starts with an empty output: what a test needs from an earlier run has to be copied
    // out before the next one.
    output.clear();
    Output out(&output);
    return runTallylog(static_cast<int>(argv.size()) - 1, argv.data(), out);
  }
  // The journal beside the ledger, as the suite spells it.
  std::string journalPath() const {
    // Whichever spelling exists is taken. With neither there, the upper-case path is given, so the
    // result can also name a journal still to be written or be handed to remove. The name is fixed
    // and does not follow a changed ledger member.
    for (const char* name : {"/LOGS.AUD", "/logs.aud"})
      if (fs::exists(base + name)) return base + name;
    return base + "/LOGS.AUD";
  }
  std::string journal() const { return readFile(journalPath()); }
  void writeJournal(const std::string& text) const {
    std::ofstream(journalPath(), std::ios::binary | std::ios::trunc) << text;
  }
  // Parsed from the disk at each call, so two calls with a command between them may differ.
  std::vector<logs::JournalEntry> entries() const { return logs::parseJournal(journal()).entries; }
  void writeLedger(const std::string& bytes) const {
    std::ofstream(ledger, std::ios::binary | std::ios::trunc) << bytes;
  }
  // Three changes, a seal, and a change after it.
  void history() {
    // The delete renumbers: BOB, amended as entry 2, is entry 1 afterwards, and CAROL is entry 2.
    // The ledger ends with two records, BOB with the comment "after" and CAROL with "two"; the
    // seal was taken when BOB still had "one".
    ASSERT_EQ(run({"amend", "2", "--comment", "one"}).code, 0) << output;
    ASSERT_EQ(run({"amend", "3", "--comment", "two"}).code, 0) << output;
    ASSERT_EQ(run({"delete", "1"}).code, 0) << output;
    const Outcome s = run({"seal"});
    ASSERT_EQ(s.code, 0) << s.message;
    // The seal is the first line shown. It is copied here because the next run clears output.
    seal = output.substr(0, output.find('\n'));
    ASSERT_EQ(run({"amend", "1", "--comment", "after"}).code, 0) << output;
    ASSERT_EQ(run({"verify"}).code, 0) << output;
  }
  std::string ledger, output, seal;
};

// Each case builds the same history, spoils the ledger or the journal in one way and expects
// verify to name the place. The cases that mend the chain leave no broken hash to give them away.
TEST_F(TallylogTamper, EachTamperIsFoundAndSaidWhere) {
  struct Case {
    const char* what;
    std::function<void(TallylogTamper&)> tamper;
    std::vector<std::string> verify;
    std::string where;
  };
  const std::vector<Case> cases = {
      {"a byte of a sealed entry",
       [](TallylogTamper& t) {
         std::string bytes = readFile(t.ledger);
         // Byte 113 lies in the second record (73 to 145), CAROL's, which has not changed since
         // the seal. Flipping a bit, unlike writing a fixed value, is sure to make a difference
         // and keeps the size.
         bytes[73 + 40] ^= 1;
         t.writeLedger(bytes);
       },
       {"verify"},
       "entries 1-2 of the seal of 2026-12-20 differ"},
      {"a byte of the entry changed after the seal",
       [](TallylogTamper& t) {
         std::string bytes = readFile(t.ledger);
         // Byte 40 is in the first record, the one amended after the seal, so the message places
         // this edit by a journal entry and not by the seal.
         bytes[40] ^= 1;
         t.writeLedger(bytes);
       },
       {"verify"},
       "was edited outside the suite after #5"},
      {"the ledger cut short",
       [](TallylogTamper& t) { t.writeLedger(readFile(t.ledger).substr(0, 73)); },
       {"verify"},
       "LOGS.PRM"},
      {"a journal line removed, the chain mended",
       [](TallylogTamper& t) {
         std::vector<logs::JournalEntry> e = t.entries();
         e.erase(e.begin() + 1);
         t.writeJournal(rechained(e));
       },
       {"verify"},
       "line 2 (#2 2026-12-20 18:00:00 root: amend entry 3) does not follow from the line before"},
      {"two journal lines swapped, the chain mended",
       [](TallylogTamper& t) {
         std::vector<logs::JournalEntry> e = t.entries();
         std::swap(e[1], e[2]);
         t.writeJournal(rechained(e));
       },
       {"verify"},
       "does not follow from the line before"},
      {"a journal line removed with the latest seal given",
       [](TallylogTamper& t) {
         std::vector<logs::JournalEntry> e = t.entries();
         e.erase(e.begin() + 2);
         t.writeJournal(rechained(e));
       },
       {"verify", "--seal", ""},
       "line 3 (#3 2026-12-20 18:00:00 root: delete entry 1) does not follow"},
      {"the journal's head cut off, the chain mended",
       [](TallylogTamper& t) {
         std::vector<logs::JournalEntry> e = t.entries();
         // The start entry goes together with the first amend, so the journal now opens with a
         // change.
         e.erase(e.begin(), e.begin() + 2);
         t.writeJournal(rechained(e));
       },
       {"verify"},
       "line 1: the journal does not begin with its start"},
      {"an older journal, the ledger kept",
       [](TallylogTamper& t) {
         std::vector<logs::JournalEntry> e = t.entries();
         // The last line is the amend made after the seal. The ledger still holds its comment,
         // which no remaining line accounts for.
         e.pop_back();
         t.writeJournal(rechained(e));
       },
       {"verify"},
       "LOGS.PRM was edited outside the suite after #1"},
      {"a journal line's text edited",
       [](TallylogTamper& t) {
         std::string text = t.journal();
         const size_t at = text.find("user=root", text.find('\n'));
         text.replace(at, 9, "user=toor");
         t.writeJournal(text);
       },
       {"verify"},
       "line 3: the chain is broken"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before left a spoiled journal and ledger, so both are made anew. In the first round
    // there is no journal, and remove does nothing.
    fs::remove(journalPath());
    writeLedger(record("ANN     ", 1) + record("BOB     ", 2) + record("CAROL   ", 3));
    ASSERT_NO_FATAL_FAILURE(history());
    c.tamper(*this);
    std::vector<std::string> args = c.verify;
    // Only the command with --seal has three words. Its last one can be filled in only now, since
    // history() has just taken the seal.
    if (args.size() == 3) args[2] = seal;
    const Outcome r = run(args);
    EXPECT_EQ(r.code, 1) << r.message << output;
    EXPECT_NE(r.message.find(c.where), std::string::npos) << r.message;
    // Nor does a change or a seal go on over it.
    const std::string before = readFile(ledger);
    EXPECT_EQ(run({"amend", "1", "--comment", "over"}).code, 1) << output;
    EXPECT_EQ(readFile(ledger), before);
  }
}

TEST_F(TallylogTamper, AnEditedLedgerIsNotLaunderedByAChangeOrASeal) {
  ASSERT_EQ(run({"amend", "2", "--comment", "one"}).code, 0) << output;
  std::string bytes = readFile(ledger);
  // Byte 186 is in the third record (146 to 218). None of the changes tried below is about entry
  // 3, so each refusal must come from checking more than the entry it would change.
  bytes[2 * 73 + 40] ^= 1;  // CAROL's comment, by hand
  writeLedger(bytes);
  // One copy serves all four attempts, as a refused one may write neither the ledger nor the
  // journal.
  const std::string aud = journal();
  for (const std::vector<std::string>& change :
       {std::vector<std::string>{"amend", "1", "--comment", "routine"},
        {"delete", "1"},
        {"undo"},
        {"seal"}}) {
    const Outcome r = run(change);
    EXPECT_EQ(r.code, 1) << change[0];
    EXPECT_NE(r.message.find("LOGS.PRM is not as"), std::string::npos) << r.message;
    EXPECT_EQ(readFile(ledger), bytes) << change[0];
    EXPECT_EQ(journal(), aud) << change[0];
  }
  const Outcome r = run({"verify"});
  EXPECT_EQ(r.code, 1);
  // #1 is the start entry and #2 the amend, the last state the journal knows.
  EXPECT_NE(r.message.find("differs from the journal's last state (#2, 2026-12-20 18:00:00)"),
            std::string::npos)
      << r.message;
}

TEST_F(TallylogTamper, ACopyOfTheSuiteKeepsATrueJournal) {
  ASSERT_EQ(run({"amend", "2", "--comment", "one"}).code, 0) << output;
  // The suite copied byte for byte (a backup restored, a move to another
  // disk): every file is another inode.
  const std::string copy = base + "/copy";
  fs::create_directory(copy);
  for (const char* name : {"/LOGS.PRM", "/LOGS.AUD", "/logs.aud"})
    if (fs::exists(base + name)) fs::copy_file(base + name, copy + name);
  // The originals go only after the copying: while they exist, their inodes are taken and the
  // copies must get others. The renames below keep the copies' inodes.
  fs::remove(ledger);
  fs::remove(journalPath());
  for (const fs::directory_entry& f : fs::directory_iterator(copy))
    fs::rename(f.path(), base + "/" + f.path().filename().string());
  // This is the first run on the copy. Were the last change judged by the file's identity and not
  // by its content, it would show here as not made.
  ASSERT_EQ(run({"journal"}).code, 0);
  EXPECT_EQ(output.find("not made"), std::string::npos) << output;
  EXPECT_EQ(run({"verify"}).code, 0) << output;
  const Outcome s = run({"seal"});
  EXPECT_EQ(s.code, 0) << s.message;
  EXPECT_EQ(run({"undo"}).code, 0) << output;
  // The seal taken in between is no change to undo: undo reaches back past it to the amend.
  EXPECT_NE(output.find("undo entry 2"), std::string::npos) << output;
}

TEST_F(TallylogTamper, ASealIsTakenWholeOrNotAtAll) {
  ASSERT_EQ(run({"seal"}).code, 0);
  const std::string seal = output.substr(0, output.find('\n'));  // 3: and 32 digits
  // The whole hash, 64 digits behind the same "3:", of which the seal shown has the first 32.
  const std::string full = "3:" + digest::hexOf(entries().back().after.hash);
  std::string upper = full;
  // toupper is defined only for unsigned char values and EOF, hence the inner cast.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string& good : {seal, full, upper}) {
    EXPECT_EQ(run({"verify", "--seal", good}).code, 0) << good;
  }
  // In turn: one digit, 31 digits, four digits, 65 digits, none, and a letter before the count.
  // They exit with 2, as bad arguments, where a well-formed seal that does not match is a finding
  // with 1.
  for (const std::string& bad :
       {std::string("3:d"), seal.substr(0, seal.size() - 1), "3:" + full.substr(2, 4), full + "0",
        std::string("3:"), "x" + seal}) {
    const Outcome r = run({"verify", "--seal", bad});
    EXPECT_EQ(r.code, 2) << bad;
    EXPECT_NE(r.message.find("at least 32 hexadecimal digits"), std::string::npos) << r.message;
  }
}

TEST_F(TallylogTamper, NoFileOfTheSuiteIsTakenForALedger) {
  ASSERT_EQ(run({"seal"}).code, 0);
  const std::string aud = journal();
  // X.AUD does not exist, so it can only be refused by its name; the last check sees that the
  // attempt did not create it.
  for (const std::string& name : {journalPath(), base + "/logs.aud", base + "/X.AUD",
                                  base + "/LOGS.RAT", base + "/logs.cnf", base + "/LOGS.LCK"}) {
    // run() would put the fixture's ledger after --log, so the command line is built here.
    std::vector<std::string> words = {"tallylog", "--log", name, "seal"};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    std::string shown;
    Output out(&shown);
    const Outcome r = runTallylog(4, argv.data(), out);
    EXPECT_EQ(r.code, 2) << name;
    EXPECT_NE(r.message.find("not a ledger"), std::string::npos) << r.message;
  }
  EXPECT_EQ(journal(), aud);
  EXPECT_FALSE(fs::exists(base + "/X.AUD"));
}

TEST_F(TallylogTamper, TheJournalIsNeverWrittenThroughALinkOrASecondName) {
  ASSERT_EQ(run({"seal"}).code, 0);
  // Path and text are kept from before the first case, because each case moves the journal away
  // and the loop puts it back from them.
  const std::string aud = journalPath(), text = journal();
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string why;
  };
  const std::string outside = base + "/outside";
  const std::vector<Case> cases = {
      {"a symbolic link",
       [&] {
         // The link leads to the true journal, so its content gives no reason to refuse; only the
         // link itself does.
         fs::rename(aud, outside);
         fs::create_symlink(outside, aud);
       },
       "it is a symbolic link"},
      {"a second hard link",
       [&] {
         fs::rename(aud, outside);
         // The copy takes the journal's place and outside becomes a second name of that same file,
         // with a link count of two.
         fs::copy_file(outside, aud);
         fs::remove(outside);
         fs::create_hard_link(aud, outside);
       },
       "it has other hard links"},
      {"a directory",
       [&] {
         fs::rename(aud, outside);
         fs::create_directory(aud);
       },
       "it is not a plain file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    const Outcome r = run({"amend", "1", "--comment", "x"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.message.find(c.why), std::string::npos) << r.message;
    // In all three cases outside is a regular file with the journal's text, so this checks that
    // the refused amend wrote nothing to it, neither through the link nor under the second name.
    EXPECT_EQ(readFile(outside), fs::is_regular_file(outside) ? text : "");
    // remove_all, since the journal's path may be a directory now; of a symbolic link it removes
    // only the link. Then outside can go and the journal comes back as a plain file with one name.
    fs::remove_all(aud);
    fs::remove(outside);
    std::ofstream(aud, std::ios::binary) << text;
  }
}

TEST_F(TallylogTamper, AnAddAppendsOneRecordAndItsLine) {
  ASSERT_EQ(run({"seal"}).code, 0);
  const std::string before = readFile(ledger);
  ASSERT_EQ(run({"add", "--name", "Dan", "--use", "Games", "--on", "2026-12-19 09:00:00", "--off",
                 "2026-12-19 10:00:00"})
                .code,
            0)
      << output;
  const std::string after = readFile(ledger);
  EXPECT_EQ(after.substr(0, before.size()), before) << "the records before it untouched";
  EXPECT_EQ(after.size(), before.size() + 73);
  // A copy, not a reference: the vector entries() returns is gone after this statement.
  const logs::JournalEntry line = entries().back();
  EXPECT_TRUE(line.isAppend());
  EXPECT_EQ(line.entry, 4);
  // Cuts out the last line: the search backwards starts before the final newline, finds the one
  // that ends the line before, and the text after that is the line looked at.
  EXPECT_EQ(journal().substr(journal().rfind('\n', journal().size() - 2) + 1).find("before="),
            std::string::npos)
      << "it attests its record alone";
  EXPECT_EQ(run({"verify"}).code, 0);
  EXPECT_NE(output.find("entry 4 appended by root at 2026-12-20 18:00:00 (tallylog add)"),
            std::string::npos)
      << output;
  // A record appended by hand is told apart, and no change goes on over it.
  writeLedger(after + record("EVE     ", 4));
  // verify passes a record without a line and only reports it, while the amend below refuses to go
  // on over it. In standing()'s terms entry 5 is byHand; entry 4 with other bytes, further down,
  // is replaced, and that verify does not pass.
  EXPECT_EQ(run({"verify"}).code, 0);
  EXPECT_NE(output.find("entry 5 appended without a journal line"), std::string::npos) << output;
  const Outcome r = run({"amend", "1", "--comment", "x"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.message.find("entry 5 appended without a journal line"), std::string::npos)
      << r.message;
  // The added record replaced by hand: its line attests other bytes.
  writeLedger(after.substr(0, before.size()) + record("EVE     ", 4));
  const Outcome v = run({"verify"});
  EXPECT_EQ(v.code, 1);
  EXPECT_NE(v.message.find("entry 4 are not what their append lines attest"), std::string::npos)
      << v.message;
  // undo takes the add back out.
  writeLedger(after);
  EXPECT_EQ(run({"undo"}).code, 0) << output;
  EXPECT_EQ(readFile(ledger), before);
}

TEST_F(TallylogTamper, AnAppendLineWhoseRecordNeverCameIsJournaledAsNotMade) {
  ASSERT_EQ(run({"seal"}).code, 0);
  // LOG-OFF's append as a crash leaves it: the line synced, the record not.
  records::LogRecordBytes bytes{};
  const std::string dan = record("DAN     ", 5);
  std::copy(dan.begin(), dan.end(), bytes.begin());
  // journalAppend writes the line alone; putting the record into the ledger is left to its caller,
  // which here does not do so.
  ASSERT_EQ(logs::journalAppend(ledger, 4, bytes), 0);
  EXPECT_TRUE(entries().back().isAppend());
  // Even a command that only shows the journal settles it first, and so adds the line that says
  // the append was not made.
  EXPECT_EQ(run({"journal"}).code, 0);
  EXPECT_NE(output.find("append entry 4 (log-off)"), std::string::npos) << output;
  EXPECT_NE(output.find("change #3 was not made"), std::string::npos) << output;
  EXPECT_EQ(run({"verify"}).code, 0) << output;
  // Made this time: the record follows its line, and verify names who.
  ASSERT_EQ(logs::journalAppend(ledger, 4, bytes), 0);
  std::ofstream(ledger, std::ios::binary | std::ios::app) << dan;
  EXPECT_EQ(run({"verify"}).code, 0);
  EXPECT_NE(output.find("entry 4 appended by root at 2026-12-20 18:00:00 (log-off)"),
            std::string::npos)
      << output;
  // An appended record with its line does not stand in the way of a change, as one added by hand
  // does.
  EXPECT_EQ(run({"amend", "4", "--comment", "mended"}).code, 0) << output;
}

TEST_F(TallylogTamper, AnEmptyJournalStartsWithTheLedgerAtTheFirstAppend) {
  // A suite just made shared: the journal is there, with nothing in it.
  std::ofstream(base + "/LOGS.AUD");
  const std::string dan = record("DAN     ", 5);
  records::LogRecordBytes bytes{};
  std::copy(dan.begin(), dan.end(), bytes.begin());
  // The line comes before the record, as in LOG-OFF. The start entry made with it therefore holds
  // the three records there were, and DAN, entry 4, is attested by the second line.
  ASSERT_EQ(logs::journalAppend(ledger, 4, bytes), 0);
  std::ofstream(ledger, std::ios::binary | std::ios::app) << dan;
  ASSERT_EQ(entries().size(), 2u);
  EXPECT_EQ(entries()[0].kind, logs::EntryKind::start);
  EXPECT_EQ(entries()[0].after.records, 3);
  EXPECT_EQ(run({"verify"}).code, 0) << output;
  EXPECT_NE(output.find("entry 4 appended by root"), std::string::npos) << output;
}

TEST_F(TallylogTamper, AnAddToAnEmptyJournalStartsItWithTheLedgerAsItWas) {
  std::ofstream(base + "/LOGS.AUD");
  ASSERT_EQ(run({"add", "--name", "Dan", "--use", "Games", "--on", "2026-12-19 09:00:00", "--off",
                 "2026-12-19 10:00:00"})
                .code,
            0)
      << output;
  ASSERT_FALSE(entries().empty());
  EXPECT_EQ(entries()[0].kind, logs::EntryKind::start);
  // Three and not four: the start is the ledger before the add, so that the new record is left to
  // its own append line.
  EXPECT_EQ(entries()[0].after.records, 3);
  EXPECT_EQ(run({"verify"}).code, 0) << output;
}

TEST_F(TallylogTamper, ALedgerWithoutAJournalGetsNoneFromAnAppend) {
  records::LogRecordBytes bytes{};
  // Without a journal this is a success that writes nothing, so a caller need not ask first
  // whether one is kept.
  ASSERT_EQ(logs::journalAppend(ledger, 4, bytes), 0);
  EXPECT_FALSE(fs::exists(base + "/LOGS.AUD"));
  EXPECT_FALSE(fs::exists(base + "/logs.aud"));
}

TEST_F(TallylogTamper, ForceTakesRealStampsOnly) {
  // A year 0, a 29 February in a year that is no leap year, and an hour 24. --force does not help
  // with these, but below it lets through a log-off an hour before its log-on.
  for (const char* stamp : {"0000-01-01 09:00:00", "2026-02-29 09:00:00", "2026-12-01 24:00:00"}) {
    const Outcome r = run({"add", "--name", "Dan", "--use", "Games", "--on", stamp, "--off",
                           "2026-12-19 10:00:00", "--force"});
    EXPECT_EQ(r.code, 2) << stamp;
    EXPECT_NE(r.message.find("a real date and time"), std::string::npos) << r.message;
  }
  EXPECT_EQ(run({"add", "--name", "Dan", "--use", "Games", "--on", "1975-06-01 09:00:00", "--off",
                 "1975-06-01 08:00:00", "--force"})
                .code,
            0)
      << output;
  // A year-0 entry written by hand is listed as damaged under its number.
  std::string bytes = readFile(ledger);
  // Bytes 11 and 12 of a record hold the log-on year; with both zero, entry 2 reads as 0000-12-02.
  bytes[73 + 11] = 0;
  bytes[73 + 12] = 0;
  writeLedger(bytes);
  // Year 0 lies before --from, yet the entry is shown: a damaged one is not dropped by the date
  // selection.
  ASSERT_EQ(run({"list", "--from", "2026-12-01"}).code, 0);
  EXPECT_NE(output.find("      2  0000-12-02 09:00:00"), std::string::npos) << output;
  EXPECT_NE(output.find("(damaged:"), std::string::npos) << output;
}

TEST_F(TallylogTamper, TheJournalIsTheLedgersNameWithAUD) {
  // No such file exists yet, so the add also has to make the ledger.
  ledger = base + "/noext";
  ASSERT_EQ(run({"add", "--name", "Dan", "--use", "Games", "--on", "2026-12-19 09:00:00", "--off",
                 "2026-12-19 10:00:00"})
                .code,
            0)
      << output;
  // A name without an extension gets .AUD in capitals; otherwise the extension follows the case of
  // the ledger's own.
  EXPECT_TRUE(fs::exists(base + "/noext.AUD"));
  EXPECT_FALSE(fs::exists(base + "/noext.aud"));
  EXPECT_EQ(logs::journalNameOf("logs.prm"), "logs.aud");
  EXPECT_EQ(logs::journalNameOf("LOGS.PRM"), "LOGS.AUD");
}

TEST_F(TallylogTamper, RefusalsExitOneAndBadArgumentsTwo) {
  ASSERT_EQ(run({"amend", "1", "--comment", "x"}).code, 0);
  // The same words as the line above: the comment is already "x", so the arguments are good but
  // there is nothing to do.
  EXPECT_EQ(run({"amend", "1", "--comment", "x"}).code, 1) << "nothing to change is a refusal";
  EXPECT_EQ(run({"verify", "extra"}).code, 2);
  EXPECT_EQ(run({"journal", "--seal", "1:00"}).code, 2);
  EXPECT_EQ(run({"verify", "--bogus"}).code, 2);
  EXPECT_EQ(run({"frobnicate"}).code, 2);
  // --log before the command as after it.
  EXPECT_EQ(run({"verify", "--log", ledger}).code, 0) << output;
}

}  // namespace
}  // namespace tallylog
