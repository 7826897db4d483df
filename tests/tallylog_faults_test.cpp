// tallylog against what goes wrong around it: a full disk, a read-only
// suite directory, another tallylog holding the lock, a ledger that is a
// link, a journal that is missing, damaged or edited.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace {

namespace fs = harness::fs;
using harness::makeRecord;
using harness::stampedOff;

// Each test gets a new suite directory holding a copy of tallylog and usually a three-entry
// ledger, brings about one failure, then compares exit code, message and ledger bytes. run()
// serves where the finished result is enough; deleteFirst() with harness::launch serves where the
// test must pick the user or act while the process still runs. TallylogOwnDisk swaps the plain
// directory for a mounted one that can be filled or made read-only, and its tests write their own
// ledger. Steps inside a test depend on their order, since each starts from the ledger and journal
// the one before it left.
const std::string kClock = "2026-12-20 18:00:00";

using harness::ledgerOf;

class TallylogFaults : public ::testing::Test {
 protected:
  // deleteFirst() starts the program by its path in the suite directory, so the copy has to be
  // there before a test body runs.
  void SetUp() override {
    fs::copy_file(fs::path(TALLIX_BIN_DIR) / "tallylog", suite.dir / "tallylog");
    suite.write("LOGS.PRM", ledgerOf(3));
  }
  harness::RunResult run(std::vector<std::string> args) const {
    harness::Options o;
    o.args = std::move(args);
    o.clock = kClock;
    return suite.run("tallylog", "", o);
  }
  std::string journal() const { return harness::readText(suite.dir / "logs.aud"); }
  // tallylog delete 1 as a process of its own, its output to output.
  harness::Launch deleteFirst(const fs::path& output, bool asNobody) const {
    harness::Launch how;
    how.program = suite.dir / "tallylog";
    how.args = {"delete", "1"};
    // run() sets the same clock through Options::clock; a process launched directly gets it from
    // its environment.
    how.env = {{"TALLIX_CLOCK", kClock}};
    how.output = output;
    how.asNobody = asNobody;
    return how;
  }
  // The text replaces the whole file byte for byte, so callers supply every newline themselves.
  void writeJournal(const std::string& text) const {
    suite.write("logs.aud", std::vector<uint8_t>(text.begin(), text.end()));
  }
  harness::Suite suite;
};

// The ledger is a symbolic link, then one of two hard links, then a plain file. Renaming a new
// file onto a link would replace the link and leave the other name with the old records, so the
// first two are refused and only the third is changed.
TEST_F(TallylogFaults, ALinkedLedgerIsNotRewrittenAndModeAndGroupAreKept) {
  fs::rename(suite.dir / "LOGS.PRM", suite.root / "real.prm");
  fs::create_symlink(suite.root / "real.prm", suite.dir / "LOGS.PRM");
  harness::RunResult r = run({"amend", "1", "--comment", "x"});
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_EQ(r.output,
            "tallylog: LOGS.PRM cannot be changed: it is a symbolic link: nothing changed\n");
  // Named by --log too: the link is refused, not followed.
  const std::vector<uint8_t> before = suite.read("LOGS.PRM");
  r = run({"amend", "1", "--comment", "x", "--log", (suite.dir / "LOGS.PRM").string()});
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("it is a symbolic link: nothing changed"), std::string::npos) << r.output;
  EXPECT_EQ(suite.read("LOGS.PRM"), before);
  // This removes the link alone; real.prm stays, and the hard link made next gives the ledger a
  // link count of 2.
  fs::remove(suite.dir / "LOGS.PRM");
  fs::create_hard_link(suite.root / "real.prm", suite.dir / "LOGS.PRM");
  r = run({"delete", "1"});
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("it has other hard links: nothing changed"), std::string::npos);
  EXPECT_EQ(harness::readLog(suite.read("LOGS.PRM")).size(), 3u);

  // With the other name gone the link count is back to 1, so the same delete that was just refused
  // now goes through.
  fs::remove(suite.root / "real.prm");
  ASSERT_EQ(chmod((suite.dir / "LOGS.PRM").c_str(), 0640), 0);
  // An owner of -1 leaves the owner as it is, so only the group changes, to 1. A replacement file
  // made with plain defaults would not be expected to have both this group and mode 0640.
  ASSERT_EQ(chown((suite.dir / "LOGS.PRM").c_str(), static_cast<uid_t>(-1), 1), 0);
  r = run({"delete", "1"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  struct stat st;
  ASSERT_EQ(stat((suite.dir / "LOGS.PRM").c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries and keeps the permission, setuid,
  // setgid and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_gid, 1u);
}

TEST_F(TallylogFaults, ALedgerTheUserMayNotWriteIsNotRewritten) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to run tallylog as another user";
  // The directory is anyone's, the ledger root's alone: a rename could
  // replace it, the user could not write it.
  ASSERT_EQ(chmod(suite.root.c_str(), 0755), 0);
  // The sticky bit must stay off: with it the kernel would refuse another user's rename over
  // root's file, and the refusal would no longer show that tallylog looks at the ledger's own
  // permissions.
  ASSERT_EQ(chmod(suite.dir.c_str(), 0777), 0);
  ASSERT_EQ(chmod((suite.dir / "LOGS.PRM").c_str(), 0644), 0);
  const fs::path err = suite.root / "stderr";
  EXPECT_EQ(harness::waitExit(harness::launch(deleteFirst(err, true))), 1)
      << harness::readText(err);
  EXPECT_EQ(harness::readText(err),
            "tallylog: LOGS.PRM cannot be changed: you may not write it: nothing changed\n");
  EXPECT_EQ(harness::readLog(suite.read("LOGS.PRM")).size(), 3u);
}

TEST_F(TallylogFaults, TooFewFilesLeftIsSaidAsThat) {
  const std::vector<uint8_t> before = suite.read("LOGS.PRM");
  harness::Options o;
  o.args = {"amend", "1", "--comment", "x"};
  o.clock = kClock;
  // Under a limit of 4 only descriptors 0 to 3 can exist. Standard input, output and error take
  // three of them, which leaves one for the program's own files.
  o.openFiles = 4;
  const harness::RunResult r = suite.run("tallylog", "", o);
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.output.find("Too many open files"), std::string::npos) << r.output;
  // A LOGS.TMP that cannot be read normally brings the advice to finish the log-off. No such file
  // exists here, so that advice would send the user after the wrong cause.
  EXPECT_EQ(r.output.find("finish the log-off"), std::string::npos) << r.output;
  EXPECT_EQ(suite.read("LOGS.PRM"), before);
}

TEST_F(TallylogFaults, ALedgerThatIsNoFileIsSaidWhatItIsAsItWasGiven) {
  fs::create_directories(suite.dir / "sub");
  // Nothing ever writes to this pipe. A plain blocking open for reading would wait for a writer
  // for good, so the test also shows that the file's kind is found out without hanging.
  const std::string fifo = (suite.dir / "sub" / "pipe.prm").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string log, said;
  };
  const Case cases[] = {
      {"/dev/null", "tallylog: /dev/null: is a device, not a ledger file\n"},
      {fifo, "tallylog: " + fifo + ": is a pipe (FIFO), not a ledger file\n"},
      {(suite.dir / "sub").string(),
       "tallylog: " + (suite.dir / "sub").string() + ": is a directory, not a ledger file\n"},
      {(suite.dir / "sub" / "none.prm").string(),
       "tallylog: " + (suite.dir / "sub" / "none.prm").string() + ": File not found\n"},
  };
  for (const Case& c : cases) {
    const harness::RunResult r = run({"list", "--log", c.log});
    EXPECT_EQ(r.exitCode, 1) << c.log;
    // Equality rather than a search: the path must come back as it was typed, and no second line
    // may follow.
    EXPECT_EQ(r.output, c.said);
  }
}

TEST_F(TallylogFaults, ASecondRunWaitsForTheLockSayingSo) {
  // Close-on-exec: the lock must not go on in the program started.
  const int lock = open((suite.dir / "logs.lck").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_GE(lock, 0);
  // An flock belongs to the open file description, not to the process, so the launched tallylog,
  // which opens logs.lck for itself, is held up by it.
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  const fs::path err = suite.root / "stderr";
  const pid_t pid = harness::launch(deleteFirst(err, false));
  // The pause has to outlast the program's start, or the file would be read before the waiting
  // message is in it. The ledger still holding 3 entries afterwards shows that the delete has not
  // gone ahead.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(harness::readText(err),
            "tallylog: waiting for another program to finish with the log files\n");
  EXPECT_EQ(harness::readLog(suite.read("LOGS.PRM")).size(), 3u);
  // Closing the only descriptor of this open file gives the lock up; the waiting delete then
  // finishes and the ledger goes from 3 entries to 2.
  close(lock);
  EXPECT_EQ(harness::waitExit(pid), 0) << harness::readText(err);
  EXPECT_EQ(harness::readLog(suite.read("LOGS.PRM")).size(), 2u);
}

TEST_F(TallylogFaults, AMissingDamagedOrEditedJournalIsFound) {
  harness::RunResult r = run({"verify"});
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("logs.aud is missing"), std::string::npos) << r.output;
  ASSERT_EQ(run({"amend", "1", "--comment", "one"}).exitCode, 0);
  ASSERT_EQ(run({"amend", "2", "--comment", "two"}).exitCode, 0);
  const std::string good = journal();

  fs::remove(suite.dir / "logs.aud");
  r = run({"verify"});
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("logs.aud is missing"), std::string::npos) << r.output;

  // Line 2 made no entry at all.
  const size_t line2 = good.find('\n') + 1;
  writeJournal(good.substr(0, line2) + "garbage\n" + good.substr(good.find('\n', line2) + 1));
  r = run({"verify"});
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("logs.aud line 2 is damaged"), std::string::npos) << r.output;
  // Taken after both amends, this is the state that good describes. It serves to show that the
  // refused amend wrote nothing, and later as the base for the edit by hand.
  const std::vector<uint8_t> ledger = suite.read("LOGS.PRM");
  r = run({"amend", "3", "--comment", "three"});
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("logs.aud line 2 is damaged"), std::string::npos) << r.output;
  EXPECT_EQ(suite.read("LOGS.PRM"), ledger);

  // Line 2 edited into another entry that still reads: line 3 names the old one.
  std::string edited = good;
  // The comment is journaled in hex behind its length: 03 for three characters, then 6f 6e 65.
  // Searching from line2 skips the first line.
  const size_t comment = edited.find("036f6e65", line2);  // "one", the new comment
  ASSERT_NE(comment, std::string::npos);
  edited.replace(comment, 8, "036f6e66");
  writeJournal(edited);
  r = run({"verify"});
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("logs.aud line 3: the chain is broken"), std::string::npos) << r.output;

  // The journal whole again, the ledger edited by hand without a seal.
  writeJournal(good);
  // This run must pass, so that the failure that follows can come from the ledger edit alone.
  EXPECT_EQ(run({"verify"}).exitCode, 0);
  std::vector<uint8_t> bytes = ledger;
  // Records are 73 bytes long, so this is byte 113 of the file, inside entry 2. One flipped bit
  // leaves the size and the number of entries unchanged.
  bytes[73 + 40] ^= 1;
  suite.write("LOGS.PRM", bytes);
  r = run({"verify"});
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("was edited outside the suite after #"), std::string::npos) << r.output;
}

// The suite directory on a small tmpfs of its own (the runs' output stays
// outside it), with room for the program copied there, debug information
// and all.
class TallylogOwnDisk : public TallylogFaults {
 protected:
  // TearDown runs even when SetUp skips, so this records whether there is a mount to undo.
  bool mounted = false;
  // The base SetUp is not called: a tmpfs mounted over the directory would hide whatever had been
  // copied there before.
  void SetUp() override {
    if (mount("tmpfs", suite.dir.c_str(), "tmpfs", 0, "size=48m") != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno)
                   << "): the full-disk tests need root";
    mounted = true;
    fs::copy_file(fs::path(TALLIX_BIN_DIR) / "tallylog", suite.dir / "tallylog");
  }
  void TearDown() override {
    // MNT_DETACH takes the mount out of the tree at once even if something still uses it. TearDown
    // comes before the suite member is destroyed, so the directory is a plain one again by then.
    if (mounted) umount2(suite.dir.c_str(), MNT_DETACH);
  }
  // f_bavail counts blocks of f_frsize bytes, not of f_bsize. On failure the -1 makes the fill in
  // fillTo negative, which its first assertion catches.
  long long freeBytes() const {
    struct statvfs vfs;
    return statvfs(suite.dir.c_str(), &vfs) == 0
               ? static_cast<long long>(vfs.f_bavail) * static_cast<long long>(vfs.f_frsize)
               : -1;
  }
  // Leaves exactly `left` bytes free.
  void fillTo(long long left) const {
    const long long fill = freeBytes() - left;
    ASSERT_GE(fill, 0);
    std::FILE* f = std::fopen((suite.dir / "filler").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::vector<char> block(4096, 'f');
    // Whole blocks are written, so a fill that is no multiple of 4096 would overshoot; the exact
    // comparison at the end catches that.
    for (long long done = 0; done < fill; done += 4096)
      ASSERT_EQ(std::fwrite(block.data(), 1, 4096, f), 4096u);
    // The close flushes what stdio still buffers, so the free space is right only from here on.
    std::fclose(f);
    ASSERT_EQ(freeBytes(), left);
  }
};

TEST_F(TallylogOwnDisk, AFullDiskChangesNothingAndNamesTheFile) {
  // 56 pages of records: the new ledger needs as many again.
  const long long records = 56 * 4096 / 73;
  suite.write("LOGS.PRM", ledgerOf(records));
  const std::vector<uint8_t> before = suite.read("LOGS.PRM");
  // 56 * 4096 / 73 gives 3142 records, or 229366 bytes, which round up to 56 pages. An amend keeps
  // the record length, so the new ledger needs 56 pages too, and the 55 left below are one too
  // few.
  const long long pages = (records * 73 + 4095) / 4096;
  fillTo((pages - 1) * 4096);
  harness::RunResult r = run({"amend", "1", "--comment", "full"});
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("tallylog: LOGS.PRM: writing the new ledger: "), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find(": nothing changed"), std::string::npos) << r.output;
  EXPECT_EQ(suite.read("LOGS.PRM"), before);
  // The ledger failed first, so the journal must not have been started for a change that was never
  // made.
  EXPECT_FALSE(fs::exists(suite.dir / "logs.aud")) << journal();
  // fillTo measures free space before it reopens the filler. With the old one in place it would
  // find 55 pages where 56 are wanted, and fail.
  fs::remove(suite.dir / "filler");

  // Room for the new ledger, none for the journal's first page.
  fillTo(pages * 4096);
  r = run({"amend", "1", "--comment", "full"});
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("tallylog: logs.aud: "), std::string::npos) << r.output;
  EXPECT_EQ(suite.read("LOGS.PRM"), before);
  EXPECT_EQ(journal(), "") << "nothing of the line stays";
  // rfind with position 0 tests only for a prefix, so 0 means that the name starts like a work
  // file.
  for (const std::string& name : harness::filesIn(suite.dir))
    EXPECT_NE(name.rfind(".LOGS.PRM.", 0), 0u) << "a work file left: " << name;
  // With space back the same kind of change has to succeed, which shows that neither failed
  // attempt left anything that blocks later runs.
  fs::remove(suite.dir / "filler");
  r = run({"amend", "1", "--comment", "room"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(run({"verify"}).exitCode, 0);
}

TEST_F(TallylogOwnDisk, AReadOnlySuiteDirectoryRefusesChangesAndStillLists) {
  suite.write("LOGS.PRM", ledgerOf(3));
  // The seal must be made while the directory is still writable; it gives the later verify and
  // journal runs a journal to read.
  ASSERT_EQ(run({"seal"}).exitCode, 0);
  // MS_REMOUNT changes the flags of the existing mount, so source and type can be null. The kernel
  // refuses this while a file there is open for writing.
  ASSERT_EQ(mount(nullptr, suite.dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);
  harness::RunResult r = run({"delete", "1"});
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("tallylog: cannot lock the log files (logs.lck: "), std::string::npos)
      << r.output;
  r = run({"list"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("      3  2026-12-03 09:00:00"), std::string::npos) << r.output;
  // The readers read the journal as it is.
  r = run({"verify"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("holds what the seal of 2026-12-20 sealed (3 entries)"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(run({"journal"}).exitCode, 0);
}

}  // namespace
