/*
 * Runs the file, device and lock calls on real files in a temporary directory mapped as drive C,
 * then compares the DOS error numbers and what the host sees on disk. The fixture points the
 * environment and the working directory there and resets the DOS state, so that the next call maps
 * the drives afresh. Tests that lower a process limit or need a second lock holder fork a child,
 * which answers through its exit status or a pipe. The others stay in one process and look at
 * descriptors, file contents or screen cells.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/screen.h"
#include "platform/test_support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class DosFileTest : public test_support::TempDirectoryTest {
 protected:
  // The order counts: the drive state is built on first use from the environment and the working
  // directory, so the reset comes after both are set.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(makeBase("dos-file"));
    fs::create_directories(base + "/Logs");
    // D is /dev, for a disk that is always full (/dev/full).
    set("TALLIX_DRIVES", "C=" + base + ";D=/dev");
    set("TALLIX_PRINTER", nullptr);
    // The working directory lies under the root of C, so C:\LOGS becomes the current directory and
    // bare names land in it.
    ASSERT_EQ(chdir((base + "/Logs").c_str()), 0);
    detail::resetDosStateForTests();
  }
  // Goes round the code under test, so the file gets exactly this spelling and these bytes.
  void put(const std::string& name, const std::string& text) {
    std::ofstream(base + "/Logs/" + name, std::ios::binary) << text;
  }
  std::string get(const std::string& name) { return readFile(base + "/Logs/" + name); }
};

// One table of calls that must fail, run in order on a shared handle. A case returns -1 when its
// own preparation fails, which matches no expected number and so shows up as a failure.
TEST_F(DosFileTest, FailingOperationsGiveDosNumbers) {
  put("short.rec", "abc");
  put("Plain.txt", "x");
  fs::create_directories(base + "/Logs/Dir");
  struct Case {
    const char* what;
    std::function<int()> run;
    int error;
  };
  DosFile f;
  const Case cases[] = {
      {"open a missing file", [&] { return openFile(f, "none.prm", OpenMode::read); },
       dosError::kFileNotFound},
      {"open in a missing directory",
       [&] { return openFile(f, "\\none\\logs.prm", OpenMode::read); }, dosError::kPathNotFound},
      {"open through a file", [&] { return openFile(f, "plain.txt\\x", OpenMode::read); },
       dosError::kPathNotFound},
      {"open on an unmapped drive", [&] { return openFile(f, "Q:\\X", OpenMode::read); },
       dosError::kInvalidDrive},
      {"open a directory", [&] { return openFile(f, "DIR", OpenMode::read); },
       dosError::kAccessDenied},
      {"create over a directory", [&] { return createFile(f, "dir"); }, dosError::kAccessDenied},
      {"create in a missing directory", [&] { return createFile(f, "\\none\\new"); },
       dosError::kPathNotFound},
      {"read past the end",
       [&] {
         char buffer[8];
         if (openFile(f, "SHORT.REC", OpenMode::read)) return -1;
         // The file holds three bytes and eight are asked for, so the second read meets the end.
         int error = readBytes(f, buffer, sizeof buffer);
         (void)closeFile(f);
         return error;
       },
       dosError::kReadError},
      {"write to a file opened to read",
       [&] {
         if (openFile(f, "SHORT.REC", OpenMode::read)) return -1;
         // The descriptor is read-only, so write fails with EBADF, which the table gives as
         // "access denied".
         int error = writeText(f, "x");
         (void)closeFile(f);
         return error;
       },
       dosError::kAccessDenied},
      // Only plain files open: a typed name must not reach a device or hang
      // on a FIFO.
      {"open a device", [&] { return openFile(f, "D:\\FULL", OpenMode::readWrite); },
       dosError::kAccessDenied},
      {"open a FIFO",
       [&] {
         // No process writes to this FIFO, so a blocking open would hang the test here.
         if (mkfifo((base + "/Logs/fifo").c_str(), 0600) != 0) return -1;
         return openFile(f, "fifo", OpenMode::read);
       },
       dosError::kAccessDenied},
      {"read from a closed file",
       [&] {
         // A handle that was never opened counts as a closed one.
         DosFile closed;
         char b;
         return readBytes(closed, &b, 1);
       },
       dosError::kInvalidHandle},
      {"close a closed file",
       [&] {
         DosFile closed;
         return closeFile(closed);
       },
       dosError::kInvalidHandle},
      {"erase a missing file", [&] { return eraseFile("none.tmp"); }, dosError::kFileNotFound},
      {"erase in a missing directory", [&] { return eraseFile("\\none\\logs.tmp"); },
       dosError::kPathNotFound},
      {"erase a directory", [&] { return eraseFile("dir"); }, dosError::kAccessDenied},
      {"erase a device", [&] { return eraseFile("NUL"); }, dosError::kAccessDenied},
      {"lock in a missing directory",
       [&] {
         FileLock lock;
         return lockFile(lock, "\\none\\logs.lck");
       },
       dosError::kPathNotFound},
  };
  for (const Case& k : cases) EXPECT_EQ(k.run(), k.error) << k.what;
}

TEST_F(DosFileTest, TooManyOpenFiles) {
  put("logs.prm", "x");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The limit is lowered in a child, so the test process keeps its own.
  if (child == 0) {
    rlimit few{16, 16};
    setrlimit(RLIMIT_NOFILE, &few);
    // 32 handles against a limit of 16: the loop must run into the limit before it runs out of
    // handles.
    std::vector<DosFile> open(32);  // each one held open
    int error = 0;
    for (size_t i = 0; i < open.size() && error == 0; ++i)
      error = openFile(open[i], "logs.prm", OpenMode::read);
    // The DOS error travels as the exit status, where a small number fits. _exit skips the
    // destructors and the teardown, which belong to the parent.
    _exit(error);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), dosError::kTooManyFiles);
}

// The expected values are written as plain numbers, so a change to the constants themselves is
// caught too. EIO stands there twice because its result depends on the operation.
TEST_F(DosFileTest, ErrnoTable) {
  struct Case {
    int err;
    detail::Op op;
    int error;
  };
  const Case cases[] = {
      {ENOTDIR, detail::Op::read, 3},  {EMFILE, detail::Op::read, 4},
      {ENFILE, detail::Op::write, 4},  {EACCES, detail::Op::write, 5},
      {EPERM, detail::Op::other, 5},   {EISDIR, detail::Op::write, 5},
      {ENOMEM, detail::Op::read, 8},   {EIO, detail::Op::read, 100},
      {EIO, detail::Op::write, 101},   {ENOSPC, detail::Op::write, 101},
      {EROFS, detail::Op::write, 150}, {ENXIO, detail::Op::write, 152},
      {ENODEV, detail::Op::read, 152},
  };
  for (const Case& k : cases)
    EXPECT_EQ(detail::dosErrorFromErrno(k.err, k.op), k.error) << "errno " << k.err;
  // ENOENT: the file itself (its directory is there) or a directory on the way.
  EXPECT_EQ(detail::dosErrorFromErrno(ENOENT, detail::Op::read, base + "/x"), 2);
  // The parent "none" does not exist, so the same errno now blames the path.
  EXPECT_EQ(detail::dosErrorFromErrno(ENOENT, detail::Op::read, base + "/none/x"), 3);
  EXPECT_STREQ(dosErrorText(2), "File not found");
  EXPECT_STREQ(dosErrorText(101), "Disk write error");
  EXPECT_STREQ(dosErrorText(152), "Drive not ready");
}

TEST_F(DosFileTest, RecordsWrittenSoughtAndRead) {
  DosFile f;
  ASSERT_EQ(createFile(f, "Logs.Prm"), 0);
  ASSERT_EQ(writeText(f, "0123456789"), 0);
  // Writing two bytes at position 4 replaces "45" and leaves the length at 10, so the file reads
  // "0123ab6789".
  ASSERT_EQ(seekTo(f, 4), 0);
  ASSERT_EQ(writeText(f, "ab"), 0);
  ASSERT_EQ(syncFile(f), 0);
  long long size = 0;
  ASSERT_EQ(fileSize(f, size), 0);
  EXPECT_EQ(size, 10);
  ASSERT_EQ(closeFile(f), 0);
  EXPECT_EQ(f.fd, -1);
  EXPECT_EQ(get("Logs.Prm"), "0123ab6789");

  ASSERT_EQ(openFile(f, "LOGS.PRM", OpenMode::read), 0);
  char buffer[4] = {};
  // Position 8 of 10 leaves two bytes for a read of four: an error, yet those two are in the
  // buffer.
  ASSERT_EQ(seekTo(f, 8), 0);
  EXPECT_EQ(readBytes(f, buffer, 4), dosError::kReadError);  // only two were there
  EXPECT_EQ(std::string(buffer, 2), "89");
  ASSERT_EQ(closeFile(f), 0);
}

TEST_F(DosFileTest, CreateReplacesTheFileOfAnyCase) {
  put("Logs.tmp", "an old entry");
  DosFile f;
  // The lookup ignores case and finds "Logs.tmp", so that file is emptied and no second one
  // appears beside it.
  ASSERT_EQ(createFile(f, "LOGS.TMP"), 0);
  ASSERT_EQ(writeText(f, "new"), 0);
  ASSERT_EQ(closeFile(f), 0);
  EXPECT_EQ(get("Logs.tmp"), "new");
  EXPECT_FALSE(fs::exists(base + "/Logs/LOGS.TMP"));
  EXPECT_TRUE(fileExists("logs.TMP"));
  EXPECT_FALSE(fileExists("\\LOGS"));  // a directory is no file
  EXPECT_FALSE(fileExists("none"));
  EXPECT_EQ(eraseFile("LOGS.tmp"), 0);
  EXPECT_FALSE(fileExists("logs.tmp"));
  // The descriptor does not leak into programs that are started later.
  ASSERT_EQ(openFile(f, "\\LOGS", OpenMode::read), dosError::kAccessDenied);
  ASSERT_EQ(createFile(f, "x"), 0);
  EXPECT_TRUE(fcntl(f.fd, F_GETFD) & FD_CLOEXEC);
  ASSERT_EQ(closeFile(f), 0);
}

TEST_F(DosFileTest, DeviceNames) {
  struct Case {
    const char* name;
    int device;
  };
  // Near misses stand beside the real names: "NULL" and "LPT2" are files, and so is "X" below a
  // directory called CON.
  const Case cases[] = {
      {"CON", dosDevice::kConsole},     {"con", dosDevice::kConsole},
      {"Lpt1", dosDevice::kPrinter},    {"lpt1:", dosDevice::kPrinter},
      {"PRN", dosDevice::kPrinter},     {"C:\\LOGS\\NUL", dosDevice::kNul},
      {"nul.txt", dosDevice::kNul},     {"NULL", dosDevice::kFile},
      {"LPT2", dosDevice::kFile},       {"CONFIG.SYS", dosDevice::kFile},
      {"C:\\CON\\X", dosDevice::kFile}, {"", dosDevice::kFile},
  };
  for (const Case& k : cases) EXPECT_EQ(detail::deviceOf(k.name), k.device) << k.name;

  DosFile f;
  // NUL wins before the path is looked up, so the missing directory is no error, and none is made.
  ASSERT_EQ(createFile(f, "\\none\\nul"), 0);
  EXPECT_EQ(writeText(f, "thrown away"), 0);
  EXPECT_EQ(closeFile(f), 0);
  EXPECT_FALSE(fs::exists(base + "/none"));
  EXPECT_TRUE(fs::is_empty(base + "/Logs"));

  // The full window and the cursor at its corner make the text land in the first cells; gotoXY
  // counts from 1, the cell array from 0.
  window(1, 1, kScreenColumns, kScreenRows);
  gotoXY(1, 1);
  ASSERT_EQ(openFile(f, "con", OpenMode::readWrite), 0);
  EXPECT_EQ(writeText(f, "Q7"), 0);
  EXPECT_EQ(closeFile(f), 0);
  EXPECT_EQ(screen().cells[0][0].ch, 'Q');
  EXPECT_EQ(screen().cells[0][1].ch, '7');
}

// Two pipes keep the processes in step: the child reports on one that it holds the lock, and waits
// on the other until the parent has seen its own attempt refused.
TEST_F(DosFileTest, LockHeldByAnotherProcess) {
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FileLock lock;
    char go = lockFile(lock, "LOGS.LCK") == 0 ? 'y' : 'n';
    (void)!::write(ready[1], &go, 1);
    (void)!::read(release[0], &go, 1);
    // Sent before the unlock, so the parent may read it while the lock is still held; that is why
    // it then retries instead of expecting success at once.
    go = 'u';
    (void)!::write(ready[1], &go, 1);
    unlockFile(lock);
    _exit(0);
  }
  char go = 0;
  ASSERT_EQ(::read(ready[0], &go, 1), 1);
  ASSERT_EQ(go, 'y');
  EXPECT_TRUE(fs::exists(base + "/Logs/LOGS.LCK"));  // created when absent
  FileLock lock;
  EXPECT_EQ(lockFile(lock, "logs.lck"), dosError::kLockViolation);
  EXPECT_EQ(lock.fd, -1);
  // The value of this byte does not matter; its arrival lets the child go on.
  ASSERT_EQ(::write(release[1], &go, 1), 1);
  ASSERT_EQ(::read(ready[0], &go, 1), 1);  // sent just before the release
  EXPECT_EQ(go, 'u');
  int error;
  while ((error = lockFile(lock, "logs.lck")) == dosError::kLockViolation) usleep(1000);
  EXPECT_EQ(error, 0);
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  unlockFile(lock);
  EXPECT_EQ(lock.fd, -1);
  // Locking again after an unlock works on the file that was left behind.
  EXPECT_EQ(lockFile(lock, "logs.lck"), 0);
  unlockFile(lock);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

// The handles own their descriptors: a move hands the file on, the end of
// a handle closes it, and a lock goes with its handle.
TEST_F(DosFileTest, HandlesCloseAndReleaseThemselves) {
  // fcntl fails on a number that is not open, which tells a closed descriptor from a live one.
  const auto isOpen = [](int fd) { return fcntl(fd, F_GETFD) != -1; };
  int fd = -1;
  {
    DosFile first;
    ASSERT_EQ(createFile(first, "MOVED.TXT"), 0);
    fd = first.fd;
    DosFile second = std::move(first);
    EXPECT_EQ(first.fd, -1);
    // The moved-from handle is an ordinary closed file, so the write is refused and "lost" does
    // not reach the disk.
    EXPECT_EQ(writeText(first, "lost"), dosError::kInvalidHandle);
    EXPECT_EQ(writeText(second, "kept"), 0);
    DosFile third;
    ASSERT_EQ(openFile(third, "MOVED.TXT", OpenMode::read), 0);
    // The number is noted now, because the assignment below overwrites it in the handle.
    const int replaced = third.fd;
    third = std::move(second);
    EXPECT_FALSE(isOpen(replaced));  // the file it held is closed
    EXPECT_EQ(third.fd, fd);
    EXPECT_TRUE(isOpen(fd));
  }
  // The last owner went out of scope with the block, and its destructor closed the file.
  EXPECT_FALSE(isOpen(fd));
  EXPECT_EQ(get("MOVED.TXT"), "kept");

  // Declared outside the block, so it can try the lock again once the holder is gone.
  FileLock other;
  {
    FileLock held;
    ASSERT_EQ(lockFile(held, "LOGS.LCK"), 0);
    // Both handles are in one process and still collide, since each lockFile opens the file for
    // itself.
    EXPECT_EQ(lockFile(other, "LOGS.LCK"), dosError::kLockViolation);
    FileLock moved = std::move(held);
    EXPECT_EQ(held.fd, -1);
    EXPECT_EQ(lockFile(other, "LOGS.LCK"), dosError::kLockViolation);  // still held
  }
  EXPECT_EQ(lockFile(other, "LOGS.LCK"), 0);
}

}  // namespace
}  // namespace platform
