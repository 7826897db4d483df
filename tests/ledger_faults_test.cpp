// Bad files and faults as LOG-IN and LOG-OFF meet them: damaged LOGS.TMP,
// LOGS.PRM and LOGS.CNF, a lock that cannot be taken, a suite directory that
// cannot be read, a file error 5, and a LOG-OFF started by LOG-IN that fails.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "harness.h"

namespace {

namespace fs = harness::fs;
using harness::RunResult;
using harness::ScreenShot;

const std::string kStep = harness::kIdle;
// Logged on 5 March 1990 at 09:07:03 with no log-off yet, so its log-off bytes are zero. The tests
// share this entry and change copies of it.
const records::LogRecord kTom = harness::makeRecord("Tom", "Games", "", 5, 3, 1990, 9, 7, 3);

// The lines a run wrote after its screen, without line ends.
std::vector<std::string> outputLines(const std::string& output) {
  std::vector<std::string> lines;
  std::string line;
  // The added line end flushes a last line that has none of its own; without it that line would be
  // lost.
  for (char c : output + "\n") {
    if (c == '\r') continue;
    if (c != '\n') {
      line += c;
    } else if (!line.empty()) {
      lines.push_back(line);
      line.clear();
    }
  }
  return lines;
}

// Each case spoils a single byte of an otherwise good entry, so the fault named on the screen can
// come from that byte alone.
TEST(LedgerFaults, LogInRefusesADamagedOpenEntryAndWritesNothing) {
  struct Case {
    size_t offset;
    uint8_t value;
    const char* fault;
  };
  // Byte 0 is the length of the name, and 12 exceeds its 8 characters. Bytes 9 and 14 lie in the
  // log-on date and time, byte 20 in the log-off time. In the last case 25 is no valid hour
  // either, yet the fault expected is the date, which is still zero while the time is not.
  const Case kCases[] = {
      {0, 12, "a name longer than 8 characters"},
      {9, 0, "a log-on date that does not exist"},
      {14, 77, "a log-on time that does not exist"},
      {20, 25, "a log-off date that does not exist"},  // an hour set, the date still zero
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.fault);
    harness::Suite s;
    s.config({"--name", "Tom", "--use", "Games"});
    std::vector<uint8_t> tmp = harness::bytesOf(kTom);
    tmp[c.offset] = c.value;
    s.write("LOGS.TMP", tmp);
    // Listed after LOGS.TMP is written and before the run, so that a file the run adds or removes
    // shows up as a difference.
    const std::set<std::string> before = harness::filesIn(s.dir);
    // The closing "y" would accept an offer to run LOG-OFF, so a wrong offer would have effects
    // that the checks below can see.
    const RunResult r = s.logIn("{F10}" + kStep + "y");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    const ScreenShot& e = r.last();
    // Column 1, row 18, full width: the padding to 80 makes the check fail if remains of an
    // earlier text are left on the row.
    EXPECT_EQ(e.text(1, 18, 80),
              harness::padded(
                  "LOGS.TMP is damaged (" + std::string(c.fault) + "): nothing was changed", 80))
        << e.dump();
    EXPECT_FALSE(e.contains("is already")) << "no LOG-OFF offered that would refuse it too";
    EXPECT_EQ(s.read("LOGS.TMP"), tmp);
    std::set<std::string> after = harness::filesIn(s.dir);
    // The lock file may stay behind after a run and is no change to the ledger, so it is left out
    // of the comparison.
    after.erase("logs.lck");
    EXPECT_EQ(after, before);
  }
}

TEST(LedgerFaults, TooFewFilesLeftIsSaidAsThatAndNoReadError) {
  for (const char* program : {"log-in", "log-off"}) {
    SCOPED_TRACE(program);
    harness::Suite s;
    s.config({"--name", "Tom", "--use", "Games"});
    harness::Options options;
    // Low enough that the program runs out of file handles during its work. It has to report that
    // cause, since a read error would wrongly point to a damaged disk or entry.
    options.openFiles = 4;
    const RunResult r = s.run(program, kStep + "{F10}" + kStep + "y", options);
    // The message may be on the last screen or in the output after it, so both are searched as one
    // text.
    const std::string all = r.last().dump() + r.output;
    EXPECT_EQ(all.find("Read Error"), std::string::npos) << all;
    EXPECT_EQ(all.find("finish the log-off"), std::string::npos) << all;
    EXPECT_NE(all.find("Too many open files"), std::string::npos) << all;
    EXPECT_EQ(r.exitCode, 4) << all;
    // Holds for LOG-IN too: a run that fails this way must not leave an entry that says somebody
    // is logged on.
    EXPECT_FALSE(s.exists("logs.tmp"));
  }
}

TEST(LedgerFaults, AnOpenEntryThatIsNoWholeRecordIsAReadErrorForBoth) {
  // Nothing was logged on or off: exit code 1, as for a damaged entry, so
  // that a calling script does not go on as if it had been.
  const std::vector<uint8_t> whole = harness::bytesOf(kTom);
  struct Case {
    const char* what;
    long size;  // of a LOGS.TMP file; -1: a directory of that name
  };
  // A record has 73 bytes, so 72 is the closest miss: one byte short must be refused just like an
  // empty file.
  const Case kCases[] = {{"a directory", -1}, {"empty", 0}, {"50 bytes", 50}, {"72 bytes", 72}};
  for (const char* program : {"log-in", "log-off"}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(program) + ", " + c.what);
      harness::Suite s;
      s.config({"--name", "Tom", "--use", "Games"});
      // For the directory case size is -1, which would put the end of the range before its
      // beginning; the maximum turns it into an empty vector. The literal is 0L because std::max
      // needs both arguments of one type.
      const std::vector<uint8_t> tmp(whole.begin(), whole.begin() + std::max(c.size, 0L));
      if (c.size < 0) {
        fs::create_directory(s.dir / "LOGS.TMP");
      } else {
        s.write("LOGS.TMP", tmp);
      }
      // The same keys serve both programs; the "y" would accept a LOG-OFF if LOG-IN offered one.
      const RunResult r = s.run(program, kStep + "{F10}" + kStep + "y");
      EXPECT_EQ(r.exitCode, 1) << r.output;
      EXPECT_EQ(r.last().text(1, 18, 80),
                harness::padded(" A Read Error on the disk has occurred", 80))
          << r.last().dump();
      EXPECT_EQ(r.last().bells, 1);
      EXPECT_EQ(r.last().pausedMs, 2500);
      EXPECT_FALSE(r.last().contains("is already")) << "no LOG-OFF offered";
      if (c.size < 0) {
        EXPECT_TRUE(fs::is_directory(s.dir / "LOGS.TMP"));
      } else {
        EXPECT_EQ(s.read("LOGS.TMP"), tmp) << "kept as it was";
      }
      // LOG-OFF must not start a permanent log from an entry it could not read.
      EXPECT_FALSE(s.exists("logs.prm"));
    }
  }
}

TEST(LedgerFaults, ALockThatCannotBeTakenIsAnError) {
  // LOG-IN ends with 1, not 5, which tells its batch file to run LOGS1.BAT.
  struct Case {
    const char* program;
    int exitCode;
  };
  const Case kCases[] = {{"log-in", 1}, {"log-off", 5}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.program);
    harness::Suite s;
    s.config({"--name", "Tom", "--use", "Games"});
    s.write("LOGS.TMP", harness::bytesOf(kTom));
    // A directory in the place of the lock file cannot be opened for writing, even by root, so
    // this works whatever user runs the tests.
    fs::create_directory(s.dir / "logs.lck");
    const RunResult r = s.run(c.program, kStep + "{F10}" + kStep + "y");
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output << r.last().dump();
    // Compared as a whole: one error line and nothing else, with the same text from both programs
    // although their exit codes differ.
    EXPECT_EQ(outputLines(r.output), std::vector<std::string>{"Error 5: Access denied (LOGS.LCK)"});
    EXPECT_EQ(s.read("LOGS.TMP"), harness::bytesOf(kTom));
    EXPECT_FALSE(s.exists("logs.prm"));
  }
}

// A run as the user nobody, for what root's rights would hide; its output
// comes back in output.
int runAsNobody(const harness::Suite& s, const std::string& program, const std::string& keys,
                std::string& output) {
  // Both files lie beside the suite directory, not in it, because the caller takes away the rights
  // to that directory.
  const fs::path keysFile = s.root / "keys", outputFile = s.root / "output";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the program starts to read its keys.
  std::ofstream(keysFile) << keys;
  harness::Launch how;
  how.program = s.dir / program;
  how.env = {{"TALLIX_DRIVES", "C=" + s.root.string()}, {"TALLIX_CLOCK", "1990-03-05 10:00:00"}};
  how.input = keysFile;
  how.output = outputFile;
  how.asNobody = true;
  // Waiting for the end comes first; read earlier, the output could be incomplete.
  const int code = harness::waitExit(harness::launch(how));
  output = harness::readText(outputFile);
  return code;
}

TEST(LedgerFaults, ASuiteDirectoryThatCannotBeReadStopsBothProgramsAtTheLock) {
  if (getuid() != 0) GTEST_SKIP() << "not root: cannot run as another user here";
  harness::Suite s;
  s.config({"--name", "Tom", "--use", "Games"});
  s.write("LOGS.TMP", harness::bytesOf(kTom));
  // The user nobody has to pass through the root to reach the suite directory, so it must be open
  // to others.
  fs::permissions(s.root, static_cast<fs::perms>(0755));
  // Programs can be started from it, but it cannot be listed or written.
  fs::permissions(s.dir, static_cast<fs::perms>(0311));
  struct Case {
    const char* program;
    int exitCode;
  };
  const Case kCases[] = {{"log-in", 1}, {"log-off", 5}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.program);
    std::string output;
    EXPECT_EQ(runAsNobody(s, c.program, kStep + "{F10}" + kStep + "y", output), c.exitCode);
    EXPECT_EQ(outputLines(output), std::vector<std::string>{"Error 5: Access denied (LOGS.LCK)"});
  }
  fs::permissions(s.dir, static_cast<fs::perms>(0755));
  EXPECT_EQ(s.read("LOGS.TMP"), harness::bytesOf(kTom));
  EXPECT_FALSE(s.exists("logs.prm"));
}

TEST(LedgerFaults, AFileError5EndsLogInWithExitCode1) {
  harness::Suite s;
  s.config({"--name", "Tom", "--use", "Games", "--desktop", "1:DIR"});
  fs::create_directory(s.dir / "LOGS1.BAT");  // cannot be written: access denied
  const RunResult r = s.logIn("{F10}" + kStep);
  // The error number must not become the exit code here: 5 would tell the batch file to run
  // LOGS1.BAT, which was not written.
  EXPECT_EQ(r.exitCode, 1) << r.output << r.last().dump();
  EXPECT_EQ(outputLines(r.output), std::vector<std::string>{"Error 5: Access denied"});
  EXPECT_TRUE(fs::is_directory(s.dir / "LOGS1.BAT"));
}

TEST(LedgerFaults, ALogOffThatFailsUnderLogInLeavesItsScreenUntilAKey) {
  harness::Suite s;
  s.config({"--name", "Tom", "--use", "Games"});
  s.write("LOGS.TMP", harness::bytesOf(kTom));
  // The stamp goes into LOGS.TMP before the append to LOGS.PRM, so this makes LOG-OFF fail between
  // the two steps.
  fs::create_directory(s.dir / "logs.prm");  // LOG-OFF cannot append: error 5
  // "y" runs LOG-OFF; "Q" is the key after its failure; then the dialog
  // again, declined.
  const RunResult r = s.logIn("y{idle}Q{snap again}\n", {.clock = "1990-03-05 10:00:00"});
  // This is LOG-IN's own exit code; the failure of the LOG-OFF it started shows in the "exit 5"
  // screen below.
  EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  const ScreenShot* failed = r.find("exit 5");
  ASSERT_NE(failed, nullptr) << "LOG-OFF ended with its error";
  EXPECT_EQ(failed->program, "log-off");
  EXPECT_TRUE(failed->contains("LOGOFF:   Ver 1.2a")) << failed->dump();
  EXPECT_FALSE(failed->contains("Total Secs")) << "no total shown that is not recorded";
  EXPECT_NE(r.output.find("Error 5: Access denied (LOGS.PRM)"), std::string::npos) << r.output;
  const ScreenShot* again = r.find("again");
  ASSERT_NE(again, nullptr) << "the key went to the wait, not to the dialog";
  EXPECT_EQ(again->program, "log-in");
  EXPECT_TRUE(again->contains("is already")) << again->dump();
  EXPECT_EQ(s.read("LOGS.TMP"), harness::bytesOf(harness::stampedOff(kTom, 5, 3, 1990, 10, 0, 0)))
      << "the entry keeps the time it was logged off";
}

TEST(LedgerFaults, ALogThatCannotBeReadKeepsTheStampForTheNextLogOff) {
  // Logged on at 8, off at 9 while LOGS.PRM cannot be opened; the next
  // LOG-OFF, at 11, records the hour that was used, once.
  harness::Suite s;
  s.config({"--name", "Tom", "--use", "Games"});
  // A record already in the log, to show that the failed run and the later one both leave it as it
  // was.
  const records::LogRecord earlier = harness::stampedOff(
      harness::makeRecord("Ann", "Mail", "", 5, 3, 1990, 7, 0, 0), 5, 3, 1990, 7, 30, 0);
  const std::vector<uint8_t> ledger = harness::bytesOf(earlier);
  s.write("logs.prm", ledger);
  const RunResult in = s.logIn("{F10}" + kStep, {.clock = "1990-03-05 08:00:00"});
  ASSERT_EQ(in.exitCode, 0) << in.output << in.last().dump();
  // The entry is taken as LOG-IN wrote it, and the expected stamp is built from it, so that apart
  // from the log-off time the bytes must stay the same.
  const std::vector<records::LogRecord> open = harness::readLog(s.read("logs.tmp"));
  ASSERT_EQ(open.size(), 1u);
  const std::vector<uint8_t> stamped =
      harness::bytesOf(harness::stampedOff(open[0], 5, 3, 1990, 9, 0, 0));

  // The real log is moved aside and a directory takes its name, so opening it fails; afterwards
  // the log comes back with its bytes unchanged.
  fs::rename(s.dir / "logs.prm", s.dir / "kept.prm");
  fs::create_directory(s.dir / "logs.prm");
  const RunResult failed = s.run("log-off", "", {.clock = "1990-03-05 09:00:00"});
  EXPECT_EQ(failed.exitCode, 5) << failed.output << failed.last().dump();
  EXPECT_NE(failed.output.find("Error 5: Access denied (LOGS.PRM)"), std::string::npos)
      << failed.output;
  // The failed run has stored the time 09:00 in the entry, which the next run depends on.
  EXPECT_EQ(s.read("logs.tmp"), stamped);
  EXPECT_FALSE(s.exists("logs.tm$"));

  fs::remove(s.dir / "logs.prm");
  fs::rename(s.dir / "kept.prm", s.dir / "logs.prm");
  // The snap is taken only if the program asks for a key, so its absence below proves that no
  // question was asked.
  const RunResult next = s.run("log-off", "{snap unexpected}", {.clock = "1990-03-05 11:00:00"});
  EXPECT_EQ(next.exitCode, 0) << next.output << next.last().dump();
  EXPECT_EQ(next.find("unexpected"), nullptr) << "no clock question for a stamped entry";
  // From 08:00 to 09:00 is 3600 seconds. Had the second run stamped the entry anew at 11:00, the
  // total would be 10800.
  EXPECT_TRUE(next.last().contains("*** Total Secs: 3600")) << next.last().dump();
  std::vector<uint8_t> want = ledger;
  want.insert(want.end(), stamped.begin(), stamped.end());
  EXPECT_EQ(s.read("logs.prm"), want);
  EXPECT_FALSE(s.exists("logs.tmp"));
}

TEST(LedgerFaults, ADamagedPermanentLogKeepsItsBytesAndGetsWholeRecords) {
  // Records LOG-OFF never reads stay as they are, even ones no program of
  // the suite could write; an incomplete tail is where the next record goes.
  const std::vector<uint8_t> good =
      harness::bytesOf(harness::stampedOff(kTom, 5, 3, 1990, 9, 30, 0));
  struct Case {
    const char* what;
    std::vector<uint8_t> before;
    size_t kept;  // bytes of before that stay
  };
  // Exactly one record long, so the records after it still begin at multiples of 73.
  std::vector<uint8_t> garbage(73, 0xFF);
  std::vector<uint8_t> withGarbage = good;
  withGarbage.insert(withGarbage.end(), garbage.begin(), garbage.end());
  // Two records and 40 bytes make 186 bytes. The 40 are dropped and the new record starts at 146,
  // which gives a log of 219 bytes.
  std::vector<uint8_t> withTail = withGarbage;
  withTail.insert(withTail.end(), 40, 0xEE);
  const Case kCases[] = {
      {"a damaged record", withGarbage, withGarbage.size()},
      {"a damaged record and a tail", withTail, withGarbage.size()},
      {"a tail alone", std::vector<uint8_t>(5, 0xEE), 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    harness::Suite s;
    s.write("LOGS.PRM", c.before);
    const records::LogRecord open = harness::makeRecord("Ann", "Mail", "", 5, 3, 1990, 11, 0, 0);
    s.write("LOGS.TMP", harness::bytesOf(open));
    const RunResult r = s.run("log-off", "", {.clock = "1990-03-05 12:00:00"});
    EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();
    // The expected log is the kept part followed by the new record. For the tail of 5 bytes
    // nothing is kept, so the log becomes that one record.
    std::vector<uint8_t> want(c.before.begin(), c.before.begin() + static_cast<long>(c.kept));
    const std::vector<uint8_t> added =
        harness::bytesOf(harness::stampedOff(open, 5, 3, 1990, 12, 0, 0));
    want.insert(want.end(), added.begin(), added.end());
    EXPECT_EQ(s.read("LOGS.PRM"), want);
  }
}

TEST(LedgerFaults, ADamagedConfigurationNeverMakesADamagedEntry) {
  // Every length byte 255: the entries are cut to their capacity, so LOG-OFF
  // can close what LOG-IN wrote.
  harness::Suite s;
  // 422 bytes are one whole configuration record, so it is accepted by its size and its contents
  // are put to use.
  s.write("LOGS.CNF", std::vector<uint8_t>(422, 0xFF));
  const RunResult in = s.logIn("{snap pick}{F10}" + kStep);
  EXPECT_EQ(in.exitCode, 0) << in.output << in.last().dump();
  ASSERT_NE(in.find("pick"), nullptr);
  // The names can still be picked from, so the damage does not stop LOG-IN before it writes an
  // entry.
  EXPECT_TRUE(in.find("pick")->contains("<- Names"));
  const std::vector<uint8_t> tmp = s.read("logs.tmp");
  ASSERT_EQ(tmp.size(), 73u);
  EXPECT_EQ(records::logRecordFault(tmp.data()), records::LogRecordFault::none);
  // Bytes 0 and 23 hold the lengths of the name and the use; 255 in the configuration has become
  // 8, the most each field holds.
  EXPECT_EQ(tmp[0], 8);
  EXPECT_EQ(tmp[23], 8);
  const RunResult off = s.run("log-off", "", {.clock = "1990-03-05 10:00:00"});
  EXPECT_EQ(off.exitCode, 0) << off.output << off.last().dump();
  // LOG-OFF has accepted the entry and appended it as one whole record.
  EXPECT_EQ(s.read("logs.prm").size(), 73u);

  // Shorter than one record: a read error, exit code 100.
  harness::Suite shorter;
  // One byte less than a record; the zeros do not matter, as the size alone makes the read fail.
  shorter.write("LOGS.CNF", std::vector<uint8_t>(421, 0));
  const RunResult r = shorter.logIn("");
  EXPECT_EQ(r.exitCode, 100) << r.output;
  EXPECT_FALSE(shorter.exists("logs.tmp"));
}

}  // namespace
