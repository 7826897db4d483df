/*
 * Exercises the open entry, the permanent log and the lock against real files in a temporary suite
 * directory, mostly by comparing raw file bytes. Small builders make records and ledgers with
 * fixed dates, so expected contents can be rebuilt in any test. The entry tests follow write, read
 * back, replace and erase. The ledger tests plant whole records and incomplete tails, append, and
 * look at size and content. One test runs the whole log-on and log-off sequence and checks the
 * disk as it would be after a crash at every sync. The lock tests use a second holder in the same
 * process to stand for another terminal.
 */
#include "screens/log_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/crash_image.h"
#include "platform/dos.h"
#include "platform/screen.h"
#include "platform/test_directory.h"
#include "screens/directories.h"
#include "screens/frames.h"

namespace screens {
namespace {

using records::kLogRecordSize;
using records::LogRecord;

// Only the log-on second varies in the stamp, which is 5 March 1990 09:07. Callers pad name and
// use to eight characters themselves. The log-off fields keep their defaults, so the result is an
// entry still open.
LogRecord entry(const char* name, const char* use, const char* comment, int logOnSecond) {
  LogRecord r;
  r.name.assign(name);
  r.use.assign(use);
  r.comment.assign(comment);
  r.logOn.day = 5;
  r.logOn.month = 3;
  r.logOn.year = 1990;
  r.logOn.hour = 9;
  r.logOn.minute = 7;
  r.logOn.second = logOnSecond;
  return r;
}

// Takes the record by value, so the open entry passed in stays as it was and a test can compare
// both forms. The log-off second is left at its default; two closings of one entry differ only by
// logOffMinute.
LogRecord closed(LogRecord r, int logOffMinute) {
  r.logOff.day = 5;
  r.logOff.month = 3;
  r.logOff.year = 1990;
  r.logOff.hour = 17;
  r.logOff.minute = logOffMinute;
  return r;
}

// The expected bytes come from the suite's own encoder, so comparing a file with them checks what
// was stored, not that the record layout is right.
std::vector<uint8_t> bytesOf(const LogRecord& r) {
  const records::LogRecordBytes b = records::encodeLogRecord(r);
  return {b.begin(), b.end()};
}

// n distinct whole records, then tail bytes of an interrupted write.
std::vector<uint8_t> ledger(int records, size_t tail) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < records; ++i) {
    // The index becomes the log-on second, which is what makes the records distinct; keep the
    // count at 60 or below so that it stays a valid second.
    const std::vector<uint8_t> r = bytesOf(closed(entry("Ann     ", "Games   ", "", i), 30));
    bytes.insert(bytes.end(), r.begin(), r.end());
  }
  // The tail runs through 0xA0 to 0xAF and starts over, so a 40-byte tail ends in 0xA7. Keep tail
  // below 73, or it would count as a whole record.
  for (size_t i = 0; i < tail; ++i) bytes.push_back(static_cast<uint8_t>(0xA0 + i % 16));
  return bytes;
}

class LogFilesTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test touches log files outside
  // the temporary directory when entering it fails.
  void SetUp() override { ASSERT_EQ(suite.enter(), 0); }
  platform::test_directory::TempSuiteDirectory suite;
};

TEST_F(LogFilesTest, OpenRecordIsWrittenAsOneRecordAndReplaced) {
  const LogRecord first = entry("Tom     ", "Games   ", "test", 3);
  ASSERT_EQ(writeOpenRecord(first), 0);
  EXPECT_EQ(suite.read("logs.tmp"), bytesOf(first));
  const LogRecord second = entry("Carol   ", "Budget  ", "", 4);
  ASSERT_EQ(writeOpenRecord(second), 0);
  EXPECT_EQ(suite.read("logs.tmp"), bytesOf(second));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(suite.host()))
    names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"logs.tmp"});  // no work file left
}

// A link or a FIFO planted under the name is replaced, never written
// through (a FIFO that nobody reads would hang the write); the file a link
// named keeps its bytes.
TEST_F(LogFilesTest, OpenRecordReplacesALinkOrAFifoUnderItsName) {
  suite.write("OUTSIDE", {'k', 'e', 'e', 'p'});
  for (const char* planted : {"link", "fifo"}) {
    SCOPED_TRACE(planted);
    const std::filesystem::path at = suite.host() / "logs.tmp";
    // Removes the name itself, not what a link points to. The second round needs this: the regular
    // file left by the first would make mkfifo fail.
    std::filesystem::remove(at);
    if (std::string(planted) == "link") {
      std::filesystem::create_symlink(suite.host() / "OUTSIDE", at);
    } else {
      ASSERT_EQ(mkfifo(at.c_str(), 0666), 0);
    }
    const LogRecord open = entry("Tom     ", "Games   ", "", 3);
    ASSERT_EQ(writeOpenRecord(open), 0);
    // Both checks are needed, since is_regular_file follows links and would also be true for a
    // link to OUTSIDE.
    EXPECT_FALSE(std::filesystem::is_symlink(at));
    EXPECT_TRUE(std::filesystem::is_regular_file(at));
    EXPECT_EQ(suite.read("logs.tmp"), bytesOf(open));
    EXPECT_EQ(suite.read("OUTSIDE"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  }
}

TEST_F(LogFilesTest, OpenRecordReplacesTheFileWhateverItsSpelling) {
  suite.write("LOGS.TMP", {});  // an empty file left by a crash elsewhere
  const LogRecord open = entry("Tom     ", "Games   ", "", 3);
  ASSERT_EQ(writeOpenRecord(open), 0);
  EXPECT_EQ(suite.read("LOGS.TMP"), bytesOf(open));
  // With case-sensitive host names, a second file in the other spelling could stand beside the
  // first; the entry must land in the existing one.
  EXPECT_FALSE(suite.exists("logs.tmp"));
}

TEST_F(LogFilesTest, ReadOpenRecordTellsNobodyFromAnUnreadableOrDamagedFile) {
  const LogRecord open = entry("Tom     ", "Games   ", "test", 3);
  std::vector<uint8_t> longer = bytesOf(open);
  // A record is 73 bytes, so this adds 27 bytes after it. The read must still succeed and give the
  // same record, ignoring the excess.
  longer.resize(100, 'z');
  std::vector<uint8_t> badMonth = bytesOf(open);
  // Offset 10 is the log-on month, so the file has the right length but an impossible date, and
  // the fault must name the log-on date.
  badMonth[10] = 13;
  struct Case {
    const char* what;
    bool present;
    std::vector<uint8_t> bytes;
    OpenRecordRead result;
    int error;
  };
  // The boundary is one whole record: 72 bytes are a read error, 73 or more are decoded. A damaged
  // record has error 0 because the reading itself succeeded; the fault carries the reason instead.
  const Case cases[] = {
      {"absent", false, {}, OpenRecordRead::notOpened, 2},
      {"empty", true, {}, OpenRecordRead::readError, 100},
      {"72 bytes", true, std::vector<uint8_t>(72, 1), OpenRecordRead::readError, 100},
      {"one record", true, bytesOf(open), OpenRecordRead::ok, 0},
      {"more than a record", true, longer, OpenRecordRead::ok, 0},
      {"month 13", true, badMonth, OpenRecordRead::damaged, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(suite.host() / "logs.tmp");
    if (c.present) suite.write("logs.tmp", c.bytes);
    OpenRecordFile read;
    // No row expects -1, so a read that forgets to set the error is caught even where 0 is
    // expected.
    int error = -1;
    EXPECT_EQ(readOpenRecord(read, error), c.result);
    EXPECT_EQ(error, c.error);
    if (c.result == OpenRecordRead::ok) {
      EXPECT_EQ(bytesOf(read.record), bytesOf(open));
    }
    if (c.result == OpenRecordRead::damaged) {
      EXPECT_EQ(read.fault, records::LogRecordFault::logOnDate);
    }
  }
}

TEST_F(LogFilesTest, AnOpenRecordReadBackIsTheSameOnlyInTheSameFile) {
  const LogRecord open = entry("Tom     ", "Games   ", "test", 3);
  OpenRecordFile written;
  ASSERT_EQ(writeOpenRecord(open, &written), 0);
  OpenRecordFile first, again;
  int error = 0;
  ASSERT_EQ(readOpenRecord(first, error), OpenRecordRead::ok);
  EXPECT_TRUE(first.sameAs(written)) << "what the writer says it wrote";
  ASSERT_EQ(readOpenRecord(again, error), OpenRecordRead::ok);
  EXPECT_TRUE(again.sameAs(first));

  // Erased and written again with the same bytes while the first file is
  // still open elsewhere (so its inode cannot be reused): another file.
  platform::DosFile holder;
  ASSERT_EQ(platform::openFile(holder, kOpenLogFile, platform::OpenMode::read), 0);
  ASSERT_EQ(eraseOpenRecord(), 0);
  ASSERT_EQ(writeOpenRecord(open), 0);
  ASSERT_EQ(readOpenRecord(again, error), OpenRecordRead::ok);
  // The bytes are equal here, so the difference found next can come only from the file's identity.
  EXPECT_EQ(again.bytes, first.bytes);
  EXPECT_FALSE(again.sameAs(first));
  ASSERT_EQ(platform::closeFile(holder), 0);

  // The same file with other bytes.
  OpenRecordFile changed = first;
  // The copy keeps the identity, and flipping one bit always changes the byte, so this time only
  // the contents differ.
  changed.bytes[40] ^= 1;
  EXPECT_FALSE(changed.sameAs(first));
}

TEST_F(LogFilesTest, AnOpenEntryThatCannotBeOpenedIsNotNobody) {
  // Something named LOGS.TMP that cannot be read as a file: not "nobody
  // logged on", or the next log-on would replace it.
  std::filesystem::create_directory(suite.host() / "logs.tmp");
  OpenRecordFile read;
  int error = 0;
  EXPECT_EQ(readOpenRecord(read, error), OpenRecordRead::readError);
  // Only a nonzero error is asked for; the test does not fix which number opening a directory
  // gives.
  EXPECT_NE(error, 0);
}

TEST_F(LogFilesTest, EraseOpenRecord) {
  ASSERT_EQ(writeOpenRecord(entry("Tom     ", "Games   ", "", 3)), 0);
  EXPECT_EQ(eraseOpenRecord(), 0);
  EXPECT_FALSE(suite.exists("logs.tmp"));
  // Erasing an entry that is already gone is reported as an error, not passed over as success.
  EXPECT_EQ(eraseOpenRecord(), platform::dosError::kFileNotFound);
}

TEST_F(LogFilesTest, AppendGoesToTheFirstWholeRecordPosition) {
  struct Case {
    bool present;
    int records;
    size_t tail;
  };
  // The tails include both ends of the incomplete range, 1 and 72 bytes. With 4 records and a tail
  // of 40 the file has 332 bytes; the new record goes at offset 4 * 73 = 292, covers the tail and
  // leaves 365 bytes.
  constexpr Case cases[] = {{false, 0, 0}, {true, 0, 0},  {true, 1, 0}, {true, 4, 0},
                            {true, 4, 40}, {true, 2, 72}, {true, 0, 1}};
  const LogRecord record = closed(entry("SMITH   ", "BUDGET  ", "MONTH END", 3), 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "records " << c.records << " tail " << c.tail << (c.present ? "" : " absent"));
    std::filesystem::remove(suite.host() / "logs.prm");
    const std::vector<uint8_t> before = ledger(c.records, c.tail);
    if (c.present) suite.write("logs.prm", before);
    bool alreadyThere = true;
    platform::LedgerRefusal refusal;
    // With -1 the last whole record is compared with the new one. The planted records are all
    // Ann's, so none matches and each case must append.
    ASSERT_EQ(appendToPermanentLog(record, -1, alreadyThere, refusal), 0);
    EXPECT_FALSE(alreadyThere);
    const std::vector<uint8_t> after = suite.read("logs.prm");
    const size_t whole = static_cast<size_t>(c.records) * kLogRecordSize;
    ASSERT_EQ(after.size(), whole + kLogRecordSize);
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + static_cast<long>(whole), before.begin()))
        << "the earlier records are unchanged";
    EXPECT_EQ(std::vector<uint8_t>(after.begin() + static_cast<long>(whole), after.end()),
              bytesOf(record));
  }
}

// LOG-IN's entry and LOG-OFF's steps on it, with a crash after every sync
// they make: once LOG-IN is done the entry is on the disk, whole, in LOGS.TMP
// or at the end of LOGS.PRM, the records before it as they were; once
// LOGS.TMP is erased, in LOGS.PRM.
TEST_F(LogFilesTest, ACrashAnywhereInALogOffKeepsTheEntryOnTheDisk) {
  using platform::test_support::CrashImage;
  const LogRecord open = entry("SMITH   ", "BUDGET  ", "MONTH END", 3);
  const LogRecord stamped = closed(open, 20);
  const auto text = [](const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
  };
  for (const int records : {0, 2}) {
    SCOPED_TRACE(records == 0 ? "the first entry of a new log" : "a log of two records");
    std::filesystem::remove(suite.host() / "logs.prm");
    std::filesystem::remove(suite.host() / "logs.tmp");
    const std::string before = text(ledger(records, 0));
    if (records > 0) suite.write("logs.prm", ledger(records, 0));
    // Set up after the starting ledger is written, so the recorded crash points begin from a disk
    // that already holds it.
    CrashImage disk(suite.host().string());

    ASSERT_EQ(writeOpenRecord(open), 0);
    EXPECT_EQ(CrashImage::bytesOf(disk.afterCrash(), "logs.tmp"), text(bytesOf(open)))
        << "LOG-IN has ended: its entry is on the disk";
    // Index of the last crash point recorded so far. If LOG-IN made three points this is 2: points
    // 0 and 1 may still lack the entry, while from point 2 on it must be found somewhere.
    const size_t loggedOn = disk.crashPoints().size() - 1;  // the syncs before are LOG-IN's
    // The order is what keeps the entry: stamp it in LOGS.TMP, append it to LOGS.PRM, and only
    // then erase LOGS.TMP. Erasing before the append is synced would leave a point with the entry
    // in neither file.
    ASSERT_EQ(writeOpenRecord(stamped), 0);
    bool alreadyThere = true;
    platform::LedgerRefusal refusal;
    ASSERT_EQ(appendToPermanentLog(stamped, records, alreadyThere, refusal), 0);
    ASSERT_FALSE(alreadyThere);
    ASSERT_EQ(eraseOpenRecord(), 0);

    const std::vector<platform::test_support::DirectoryImage> points = disk.crashPoints();
    for (size_t i = 0; i < points.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "crash after sync " << i << " of " << points.size() - 1
                                      << ": " << CrashImage::summary(points[i]));
      const std::string tmp = CrashImage::bytesOf(points[i], "logs.tmp");
      const std::string prm = CrashImage::bytesOf(points[i], "logs.prm");
      // Empty is allowed because LOGS.TMP does not exist before LOG-IN's write lands nor after the
      // erase; a partial record never is.
      EXPECT_TRUE(tmp.empty() || tmp == text(bytesOf(open)) || tmp == text(bytesOf(stamped)))
          << "LOGS.TMP is a whole entry or none";
      EXPECT_TRUE(prm == before || prm == before + text(bytesOf(stamped)))
          << "LOGS.PRM is its records, and the entry at most once after them";
      if (i >= loggedOn) {
        EXPECT_TRUE(!tmp.empty() || prm == before + text(bytesOf(stamped))) << "the entry is lost";
      }
    }
    // The whole directory image is compared, so a leftover work file or stamp would fail here as
    // well as a wrong ledger.
    EXPECT_TRUE(points.back() == (platform::test_support::DirectoryImage{
                                     {"logs.prm", before + text(bytesOf(stamped))}}))
        << "logged off: the entry is in LOGS.PRM and nowhere else";
  }
}

TEST_F(LogFilesTest, OnlyTheSame73BytesAppendedSinceTheStampAreTakenForThisEntry) {
  const LogRecord record = closed(entry("SMITH   ", "BUDGET  ", "MONTH END", 3), 20);
  const LogRecord ann = closed(entry("Ann     ", "Games   ", "", 1), 5);
  struct Case {
    const char* what;
    std::vector<LogRecord> existing;
    size_t tail;
    long long recordsBefore;  // -1: not known (the entry came stamped)
    bool alreadyThere;
  };
  // The count decides between equal records. With two whole records and recordsBefore 1 the log
  // has grown, so an equal last record is this entry; with recordsBefore 2 it has not, and the
  // record is appended as the third. A tail does not count: 73 + 40 bytes are still one record.
  const Case cases[] = {
      // A run that stamped the entry and ended between its append and its
      // erase: the next one finds the stamp, and the log ends with it.
      {"came stamped, last record", {ann, record}, 0, -1, true},
      {"came stamped, last before a tail", {record}, 30, -1, true},
      {"came stamped, only an earlier record", {record, ann}, 0, -1, false},
      {"came stamped, another log-off second",
       {closed(entry("SMITH   ", "BUDGET  ", "MONTH END", 3), 19)},
       0,
       -1,
       false},
      // Stamped by this run, and another appended it and ended before its
      // erase: the log grew since.
      {"grown since the stamp", {ann, record}, 0, 1, true},
      // A period equal to the second, appended before this one was stamped,
      // is another period.
      {"as it was at the stamp", {ann, record}, 0, 2, false},
      {"as it was at the stamp, with a tail", {record}, 40, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> before;
    for (const LogRecord& r : c.existing) {
      const std::vector<uint8_t> b = bytesOf(r);
      before.insert(before.end(), b.begin(), b.end());
    }
    before.resize(before.size() + c.tail, 0x55);
    suite.write("logs.prm", before);
    // Starts as the opposite of the expected answer, so a call that leaves it unset fails in every
    // case.
    bool alreadyThere = !c.alreadyThere;
    platform::LedgerRefusal refusal;
    ASSERT_EQ(appendToPermanentLog(record, c.recordsBefore, alreadyThere, refusal), 0);
    EXPECT_EQ(alreadyThere, c.alreadyThere);
    const std::vector<uint8_t> after = suite.read("logs.prm");
    if (c.alreadyThere) {
      // The whole file is compared, tail included: when nothing is appended, even an incomplete
      // tail stays as it was.
      EXPECT_EQ(after, before);
    } else {
      ASSERT_EQ(after.size(), (c.existing.size() + 1) * kLogRecordSize);
      EXPECT_EQ(std::vector<uint8_t>(after.end() - kLogRecordSize, after.end()), bytesOf(record));
    }
  }
}

TEST_F(LogFilesTest, PermanentLogRecordsCountsWholeRecords) {
  long long count = -1;
  ASSERT_EQ(permanentLogRecords(count), 0);
  EXPECT_EQ(count, 0) << "no LOGS.PRM";
  // 3 * 73 + 72 = 291 bytes, one short of a fourth record, so rounding up would give 4.
  suite.write("logs.prm", ledger(3, 72));
  ASSERT_EQ(permanentLogRecords(count), 0);
  EXPECT_EQ(count, 3);
}

TEST_F(LogFilesTest, TheLockWaitsForAnotherHolderAndLeavesTheScreenAsItWas) {
  platform::setVideoMode(3);
  platform::window(3, 2, 40, 3);
  platform::write("Today is: Tue, Dec 5, 1989");
  // A copy taken before the wait, since the waiting message is drawn on this same screen and must
  // be gone afterwards, with cursor and window put back.
  const platform::Screen before = platform::screen();

  platform::FileLock other;
  ASSERT_EQ(platform::lockFile(other, kLockFile), 0);
  std::atomic<bool> released = false, locked = false;
  std::thread holder([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Set before the unlock. The other way round, the main thread could have the lock while this
    // is still false, and the check below would fail for no reason.
    released = true;
    platform::unlockFile(other);
  });
  // The wait looks for keys: a person who types nothing, through a pipe on
  // standard input, until the lock is had.
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  const int savedInput = dup(0);
  dup2(keys[0], 0);
  close(keys[0]);
  std::thread person([&] {
    while (!locked) {
      if (write(keys[1], "{idle}", 6) != 6) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    close(keys[1]);
  });
  EXPECT_FALSE(lockLogFiles());
  // Must come before the joins: the person thread stops typing only when it sees this, so joining
  // it first would wait forever.
  locked = true;
  EXPECT_TRUE(released) << "the lock was had while another held it";
  holder.join();
  person.join();
  // Standard input is put back only after the typing thread has ended, and later tests in this
  // process depend on it.
  dup2(savedInput, 0);
  close(savedInput);

  EXPECT_EQ(std::memcmp(platform::screen().cells, before.cells, sizeof before.cells), 0);
  EXPECT_EQ(platform::screen().cursorX, before.cursorX);
  EXPECT_EQ(platform::screen().cursorY, before.cursorY);
  EXPECT_EQ(platform::screen().winX1, 3);
  EXPECT_EQ(platform::screen().winY2, 3);

  platform::FileLock probe;
  // A second lock object conflicts even within one process, which is how the probe shows that
  // lockLogFiles really holds the lock.
  EXPECT_EQ(platform::lockFile(probe, kLockFile), platform::dosError::kLockViolation);
  unlockLogFiles();
  EXPECT_EQ(platform::lockFile(probe, kLockFile), 0);
  platform::unlockFile(probe);
}

// "X" while another terminal holds the lock leaves the program: the lock
// gives the leave's ending back, without the lock.
TEST_F(LogFilesTest, XWhileTheLockIsHeldElsewhereIsTheLeave) {
  platform::setVideoMode(3);
  startDisplay(Program::logOff);
  // A recognisable value, so that the check on returnTo shows the leave carries the start
  // directory.
  directories().startDirectory = "C:\\";
  platform::FileLock other;
  ASSERT_EQ(platform::lockFile(other, kLockFile), 0);
  const platform::test_support::ScriptedKeys keys("x");
  const Leave left = lockLogFiles();
  ASSERT_TRUE(left);
  EXPECT_EQ(left->exitCode, 0);
  EXPECT_EQ(left->returnTo, "C:\\");
  EXPECT_EQ(left->screen, platform::ScreenLeft::cursorBelow);
  // The other holder must let go first; otherwise the probe would fail because of it and say
  // nothing about this run.
  platform::unlockFile(other);
  platform::FileLock probe;
  EXPECT_EQ(platform::lockFile(probe, kLockFile), 0) << "this run does not hold it";
}

TEST_F(LogFilesTest, LockingTwiceInOneRunDoesNotWaitForItself) {
  EXPECT_FALSE(lockLogFiles());
  // Must return at once although the lock is already held; opening another lock on the file would
  // meet this run's own and wait.
  EXPECT_FALSE(lockLogFiles());
  unlockLogFiles();
  platform::FileLock probe;
  // One unlock is enough after two locks: the calls are not counted.
  EXPECT_EQ(platform::lockFile(probe, kLockFile), 0);
  platform::unlockFile(probe);
}

}  // namespace
}  // namespace screens
