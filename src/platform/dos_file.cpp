// Files and devices as DOS gives them, the directory search and the lock
// file, with operating-system errors turned into DOS error numbers.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/host_names.h"
#include "platform/screen.h"
#include "platform/shared_suite.h"

namespace platform {
namespace detail {
namespace {

// In the DOS upper case, letters of code page 437 included.
bool sameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && dosUpperText(a) == dosUpperText(b);
}

// Walks both texts once and, on a mismatch, goes back to the latest "*" and lets it take one more
// character. For "*.DAT" and "A.B.DAT" the first dot matches, "D" fails against "B", and the star
// grows until it covers "A.B".
bool globMatch(std::string_view p, std::string_view n) {
  size_t pi = 0, ni = 0, starP = std::string_view::npos, starN = 0;
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] == '*') {
      // Only the latest star is remembered: an earlier one never needs to grow, since the later
      // star can take up whatever lies between.
      starP = pi++;
      starN = ni;
    } else if (pi < p.size() && (p[pi] == '?' || sameLetters(p.substr(pi, 1), n.substr(ni, 1)))) {
      ++pi;
      ++ni;
    } else if (starP != std::string_view::npos) {
      pi = starP + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  // Stars left over match nothing at all; any other pattern character left over means the name was
  // too short.
  return pi == p.size();
}

}  // namespace

bool wildcardMatch(std::string_view pattern, std::string_view name) {
  if (globMatch(pattern, name)) return true;
  // "*.*" fails on "README" for want of a dot, so it is tried again as "*". A name that has a dot
  // gets no second try.
  return pattern.ends_with(".*") && name.find('.') == std::string_view::npos &&
         globMatch(pattern.substr(0, pattern.size() - 2), name);
}

}  // namespace detail

using detail::dosErrorFromErrno;
using detail::Op;

// ---- Directory search.

int findFirst(std::string_view pattern, bool withDirectories, FileSearch& search,
              FoundFile& found) {
  // Cleared first, so that after an early error findNext reports kNoMoreFiles and not entries of
  // an earlier search.
  search = FileSearch{};
  size_t cut = pattern.find_last_of("\\/:");
  // The separator stays with the directory: "D:*.DAT" gives "D:", which resolves to the current
  // directory of D, and "\*.DAT" gives "\", the root. An empty directory means the current one.
  std::string_view directory = cut == std::string_view::npos ? "" : pattern.substr(0, cut + 1);
  std::string_view name = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
  detail::ResolvedPath where;
  if (int error = detail::resolvePath(directory, where)) return error;
  std::string host = detail::hostPathOf(where);
  DIR* dir = opendir(host.c_str());
  if (dir == nullptr) {
    int error = dosErrorFromErrno(errno, Op::read, host);
    // Here the missing thing is the directory itself, so even when its parent exists the answer is
    // kPathNotFound.
    return error == dosError::kFileNotFound ? dosError::kPathNotFound : error;
  }
  std::vector<FoundFile> entries;
  while (dirent* e = readdir(dir)) {
    std::string hostName = e->d_name;
    if (hostName == "." || hostName == "..") continue;
    if (!detail::wildcardMatch(name, dosTextOfHostName(hostName))) continue;
    struct stat st;
    // stat follows links, so a link is listed as what it points to; a dangling link, or an entry
    // deleted since readdir, is left out.
    if (stat((host + "/" + hostName).c_str(), &st) != 0) continue;
    FoundFile f;
    f.name = detail::dosName(hostName);
    f.directory = S_ISDIR(st.st_mode);
    f.size = f.directory ? 0 : static_cast<long long>(st.st_size);
    if (f.directory && !withDirectories) continue;
    entries.push_back(f);
  }
  closedir(dir);
  // Sorting puts equal names side by side, which std::unique needs, and makes the order
  // independent of readdir.
  std::sort(entries.begin(), entries.end(),
            [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
  // Names that differ only in case look alike in DOS form: keep one.
  auto sameName = [](const FoundFile& a, const FoundFile& b) { return a.name == b.name; };
  entries.erase(std::unique(entries.begin(), entries.end(), sameName), entries.end());
  // A subdirectory starts with "." and "..", as on DOS; callers skip them.
  if (withDirectories && !where.parts.empty()) {
    // Each is inserted at the front, so ".." goes first in this loop to end up second in the list.
    // This comes after the sort, which would put a name such as "!A" ahead of them. A pattern such
    // as "*.DAT" takes neither.
    for (const char* dots : {"..", "."})
      if (detail::wildcardMatch(name, dots)) entries.insert(entries.begin(), {dots, 0, true});
  }
  search.entries = std::move(entries);
  // The first match is handed out by findNext, so a search without matches ends in kNoMoreFiles,
  // not kFileNotFound.
  return findNext(search, found);
}

// Reads the list made by findFirst, not the disk: files made or deleted since do not show. At the
// end found keeps its last value.
int findNext(FileSearch& search, FoundFile& found) {
  if (search.next >= search.entries.size()) return dosError::kNoMoreFiles;
  found = search.entries[search.next++];
  return dosError::kNone;
}

// ---- Files.

DosFile::DosFile(DosFile&& other) noexcept
    : fd(std::exchange(other.fd, -1)),
      device(std::exchange(other.device, 0)),
      printed(std::move(other.printed)),
      printLost(std::exchange(other.printLost, false)) {
  // A moved-from string may hold anything, so it is cleared to leave the other file as a fresh
  // one.
  other.printed.clear();
}

// Assigning DosFile{} is how the open functions drop a file's former state. It closes the old
// descriptor, but text gathered for the spooler is discarded: only closeFile sends it.
DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this == &other) return *this;
  if (fd >= 0) close(fd);
  fd = std::exchange(other.fd, -1);
  device = std::exchange(other.device, 0);
  printed = std::move(other.printed);
  other.printed.clear();
  printLost = std::exchange(other.printLost, false);
  return *this;
}

// Nothing can be reported from here, so a caller who must know whether the writes or the print job
// went through has to call closeFile.
DosFile::~DosFile() {
  if (fd >= 0) close(fd);
}

namespace {

// Console and NUL need no descriptor: fd stays -1 and device alone marks the file as open. If the
// printer fails to open, the file is reset so that it does not pass for one.
int openDevice(DosFile& file, int device) {
  file.device = device;
  int error = device == dosDevice::kPrinter ? detail::openPrinterDevice(file) : 0;
  if (error) file = DosFile{};
  return error;
}

// Plain files only: a name typed by the user must not open a FIFO (which
// would hang), a device or a directory.
int openHostPath(DosFile& file, const std::string& host, int flags, mode_t mode) {
  // Asked before the open, because after O_CREAT the file exists either way.
  const bool existed = access(host.c_str(), F_OK) == 0;
  // O_NONBLOCK lets the open of a FIFO return so that the type check can refuse it, O_NOCTTY keeps
  // a terminal from becoming the controlling one, and O_CLOEXEC keeps the descriptor from programs
  // started later.
  int fd = open(host.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode);
  if (fd < 0) return dosErrorFromErrno(errno, (flags & O_CREAT) ? Op::write : Op::read, host);
  struct stat st;
  // The check is made on the descriptor, not the path, so it speaks of the very file that was
  // opened.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return dosError::kAccessDenied;
  }
  // O_NONBLOCK was wanted for the open alone.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Only a new name changes the directory. This covers the entry; the bytes written later need
  // syncFile.
  if ((flags & O_CREAT) && !existed) detail::syncDirectory(detail::directoryOf(host));
  file.fd = fd;
  return dosError::kNone;
}

int openHost(DosFile& file, std::string_view name, int flags, mode_t mode) {
  std::string host;
  if (int error = detail::hostPath(name, host)) return error;
  return openHostPath(file, host, flags, mode);
}

}  // namespace

// Takes a host path as it is, with no drives and no device names, so a file called "prn" opens as
// a file. Without followLinks a link as the last name fails with ELOOP, which the table turns into
// kPathNotFound.
int openHostFile(DosFile& file, const std::string& hostPath, OpenMode mode, bool followLinks) {
  file = DosFile{};
  int flags = mode == OpenMode::read ? O_RDONLY : O_RDWR;
  if (!followLinks) flags |= O_NOFOLLOW;
  return openHostPath(file, hostPath, flags, 0);
}

// unlink removes a link itself, not the file it points to.
int eraseHostFile(const std::string& hostPath) {
  if (unlink(hostPath.c_str()) == 0) return dosError::kNone;
  return dosErrorFromErrno(errno, Op::other, hostPath);
}

int openFile(DosFile& file, std::string_view name, OpenMode mode) {
  file = DosFile{};
  // Devices are looked for before the path is resolved, so "X:CON" opens the console even when X
  // is unmapped.
  if (int device = detail::deviceOf(name)) return openDevice(file, device);
  return openHost(file, name, mode == OpenMode::read ? O_RDONLY : O_RDWR, 0);
}

int createFile(DosFile& file, std::string_view name) {
  file = DosFile{};
  if (int device = detail::deviceOf(name)) return openDevice(file, device);
  // An existing file is emptied. The mode 0666 applies to a new one, less the umask, and O_RDWR
  // lets the caller read back what it wrote.
  return openHost(file, name, O_RDWR | O_CREAT | O_TRUNC, 0666);
}

// All or nothing: with 60 bytes left and 100 asked for, the second read returns 0 and the result
// is kReadError, though the 60 bytes are in the buffer and the position has moved. Callers wanting
// the tail must ask for its exact size.
int readBytes(DosFile& file, void* buffer, size_t count) {
  // NUL reads as an empty file: only a request for no bytes succeeds.
  if (file.device == dosDevice::kNul) return count ? dosError::kReadError : dosError::kNone;
  if (file.device != dosDevice::kFile) return dosError::kAccessDenied;
  if (file.fd < 0) return dosError::kInvalidHandle;
  auto* at = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    ssize_t n = read(file.fd, at + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return dosErrorFromErrno(errno, Op::read);
    if (n == 0) return dosError::kReadError;
    done += static_cast<size_t>(n);
  }
  return dosError::kNone;
}

int writeBytes(DosFile& file, const void* buffer, size_t count) {
  const auto* at = static_cast<const char*>(buffer);
  switch (file.device) {
    case dosDevice::kConsole:
      platform::writeDevice(std::string_view(at, count));
      return dosError::kNone;
    case dosDevice::kNul:
      return dosError::kNone;
    case dosDevice::kPrinter:
      // No descriptor means the text is spooled: it gathers in memory until closeFile sends it as
      // one job.
      if (file.fd < 0) {
        file.printed.append(at, count);
        return dosError::kNone;
      }
      // A device that takes no more is the printer's fault, not the disk's:
      // the job is refused at its close, where the printer dialog answers it.
      if (!file.printLost && detail::writeAll(file.fd, at, count) != dosError::kNone)
        file.printLost = true;
      // Once printLost is set, later writes skip the device and still report success; closeFile
      // gives the refusal.
      return dosError::kNone;
    default:
      if (file.fd < 0) return dosError::kInvalidHandle;
  }
  return detail::writeAll(file.fd, at, count);
}

int writeText(DosFile& file, std::string_view text) {
  return writeBytes(file, text.data(), text.size());
}

// Devices have no position, so seeking on them succeeds and does nothing. Seeking past the end of
// a file is allowed and does not by itself make it longer.
int seekTo(DosFile& file, long long position) {
  if (file.device != dosDevice::kFile) return dosError::kNone;
  if (file.fd < 0) return dosError::kInvalidHandle;
  if (lseek(file.fd, static_cast<off_t>(position), SEEK_SET) < 0)
    return dosErrorFromErrno(errno, Op::read);
  return dosError::kNone;
}

int fileSize(DosFile& file, long long& size) {
  // Set first, so devices and failed calls give 0. The size comes from fstat, which leaves the
  // read position alone.
  size = 0;
  if (file.device != dosDevice::kFile) return dosError::kNone;
  if (file.fd < 0) return dosError::kInvalidHandle;
  struct stat st;
  if (fstat(file.fd, &st) != 0) return dosErrorFromErrno(errno, Op::read);
  size = static_cast<long long>(st.st_size);
  return dosError::kNone;
}

// Device and inode are needed together, as an inode number is unique only within one file system.
// Two names for one file give the same pair.
int fileIdentity(DosFile& file, FileIdentity& identity) {
  identity = FileIdentity{};
  if (file.fd < 0) return dosError::kInvalidHandle;
  struct stat st;
  if (fstat(file.fd, &st) != 0) return dosErrorFromErrno(errno, Op::read);
  identity.device = static_cast<uint64_t>(st.st_dev);
  identity.inode = static_cast<uint64_t>(st.st_ino);
  return dosError::kNone;
}

int syncFile(DosFile& file) {
  if (file.fd < 0) return file.device == dosDevice::kFile ? dosError::kInvalidHandle : 0;
  if (detail::syncDescriptor(file.fd) == 0) return dosError::kNone;
  // A printer device or a pipe has nothing to flush.
  if (file.device != dosDevice::kFile && (errno == EINVAL || errno == EROFS)) return 0;
  return dosErrorFromErrno(errno, Op::write);
}

// The file is moved into a local first, so the caller's object is reset on every way out; closing
// a plain file twice gives kInvalidHandle.
int closeFile(DosFile& file) {
  DosFile closing = std::move(file);
  // Must come before the next test, which would take a spooled job for a device with nothing to
  // close and lose its text.
  if (closing.device == dosDevice::kPrinter && closing.fd < 0)
    return detail::spoolPrinted(closing.printed);
  if (closing.device != dosDevice::kFile && closing.fd < 0) return dosError::kNone;
  if (closing.fd < 0) return dosError::kInvalidHandle;
  // The descriptor is gone whatever close says; only a lost write matters.
  const bool closed = close(std::exchange(closing.fd, -1)) == 0 || errno == EINTR;
  if (closing.device == dosDevice::kPrinter && (closing.printLost || !closed))
    return detail::printerJobRefused();
  // A close can bring the first news of an earlier write that failed, so its error counts as a
  // write error.
  if (!closed) return dosErrorFromErrno(errno, Op::write);
  return dosError::kNone;
}

int eraseFile(std::string_view name) {
  if (detail::deviceOf(name)) return dosError::kAccessDenied;
  std::string host;
  if (int error = detail::hostPath(name, host)) return error;
  if (unlink(host.c_str()) == 0) return dosError::kNone;
  return dosErrorFromErrno(errno, Op::other, host);
}

// Devices always exist, while directories, dangling links and names on unmapped drives do not
// count.
bool fileExists(std::string_view name) {
  if (detail::deviceOf(name)) return true;
  std::string host;
  if (detail::hostPath(name, host) != 0) return false;
  struct stat st;
  return stat(host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// ---- The lock file.

FileLock::FileLock(FileLock&& other) noexcept : fd(std::exchange(other.fd, -1)) {}

// Closing the descriptor is what gives up the lock held before; without the self-assignment test
// an object would release its own.
FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this == &other) return *this;
  if (fd >= 0) close(fd);
  fd = std::exchange(other.fd, -1);
  return *this;
}

FileLock::~FileLock() {
  if (fd >= 0) close(fd);
}

int lockFile(FileLock& lock, std::string_view name) {
  lock = FileLock{};
  std::string host;
  if (int error = detail::hostPath(name, host)) return error;
  return lockHostFile(lock, host);
}

int lockHostFile(FileLock& lock, const std::string& host) {
  // The old lock goes first: flock treats two opens of one file as rivals even within a process,
  // so relocking the same file would otherwise be refused by our own lock.
  lock = FileLock{};
  // Never created through a link: a dangling one would make the file it
  // names, wherever that is. A FIFO must not hang the open.
  int fd =
      open(host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0)
    return errno == ELOOP ? dosError::kAccessDenied : dosErrorFromErrno(errno, Op::write, host);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return dosError::kAccessDenied;
  }
  shareWithGroup(fd);
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // Kept before close, which may change errno.
    int err = errno;
    close(fd);
    return err == EWOULDBLOCK ? dosError::kLockViolation : dosErrorFromErrno(err, Op::other, host);
  }
  // Stored only once the lock is held, so a descriptor in a FileLock means a lock.
  lock.fd = fd;
  return dosError::kNone;
}

// Only kLockViolation is tried again, and there is no time limit but the callback's false. If the
// lock is freed after 250 ms and the callback is quick, tries fall at about 0, 100, 200 and 300
// ms, and waiting is called three times, with true, false and false.
int waitForHostLock(FileLock& lock, const std::string& hostPath,
                    const std::function<bool(bool first)>& waiting) {
  constexpr auto kPoll = std::chrono::milliseconds(100);
  int error = lockHostFile(lock, hostPath);
  for (bool first = true; error == dosError::kLockViolation; first = false) {
    if (!waiting(first)) return error;
    std::this_thread::sleep_for(kPoll);
    error = lockHostFile(lock, hostPath);
  }
  return error;
}

// The lock file itself stays on disk; only the descriptor is closed.
void unlockFile(FileLock& lock) {
  lock = FileLock{};
}

}  // namespace platform
