#include "platform/report_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/program_internal.h"

namespace platform {

namespace {

using detail::baseNameOf;
using detail::directoryOf;
using detail::syncDirectory;
using detail::writeAll;

constexpr std::string_view kWorkMark = ".tallix-";
constexpr size_t kWorkRandom = 6;

size_t nameMaxOf(const std::string& directory) {
  const long limit = ::pathconf(directory.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<size_t>(limit) : NAME_MAX;
}

}  // namespace

OutputFile::OutputFile(OutputFile&& other) noexcept {
  *this = std::move(other);
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    discard();
    fd_ = std::exchange(other.fd_, -1);
    direct_ = other.direct_;
    temporary_ = other.temporary_;
    syncChecked_ = other.syncChecked_;
    written_ = other.written_;
    startedToDisk_ = other.startedToDisk_;
    pending_ = std::exchange(other.pending_, -1);
    target_ = std::move(other.target_);
    work_ = std::move(other.work_);
  }
  return *this;
}

OutputFile::~OutputFile() {
  discard();
}

int OutputFile::createHost(const std::string& hostPath) {
  discard();
  target_ = hostPath;
  struct stat st;
  const bool exists = ::stat(hostPath.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return dosError::kAccessDenied;
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a FIFO: written directly, never replaced. A FIFO that
    // nobody reads is an error, not a wait without end.
    const int fd = ::open(hostPath.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return detail::dosErrorFromErrno(errno, detail::Op::write, hostPath);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    direct_ = true;
    work_ = hostPath;
    return dosError::kNone;
  }
  // A file the user may not write is not replaced behind its back.
  if (exists && ::access(hostPath.c_str(), W_OK) != 0)
    return detail::dosErrorFromErrno(errno, detail::Op::write, hostPath);
  // Beside the target, so that the rename stays on one file system; a link
  // is replaced where it points.
  char real[PATH_MAX];
  std::string where = hostPath;
  if (exists && ::realpath(hostPath.c_str(), real) != nullptr) where = real;
  if (int error = openBeside(where)) return error;
  // An existing report keeps its permissions; a new one gets the usual.
  ::fchmod(fd_, exists ? (st.st_mode & 07777) : (0666 & ~detail::currentUmask()));
  return dosError::kNone;
}

int OutputFile::replaceHost(const std::string& hostPath, unsigned mode) {
  return replaceEntry(hostPath, mode, Kind::replaced);
}

int OutputFile::createSuiteHost(const std::string& hostPath) {
  return replaceEntry(hostPath, 0666 & ~detail::currentUmask(), Kind::suite);
}

int OutputFile::createSuiteHost(const std::string& hostPath, unsigned mode) {
  return replaceEntry(hostPath, mode, Kind::suite);
}

int OutputFile::createSuiteFile(std::string_view dosName) {
  discard();
  if (detail::deviceOf(dosName) != dosDevice::kFile) return dosError::kAccessDenied;
  std::string host;
  if (int error = detail::hostPath(dosName, host)) return error;
  return createSuiteHost(host);
}

int OutputFile::replaceEntry(const std::string& hostPath, unsigned mode, Kind kind) {
  discard();
  struct stat st;
  // The entry itself, never what a link there names. A directory cannot
  // take a file's place; a rename over a device node or a FIFO a user
  // chose would destroy it, while one in the suite's own name is no more
  // than a file in the way.
  if (::lstat(hostPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode) &&
      (kind != Kind::suite || S_ISDIR(st.st_mode)))
    return dosError::kAccessDenied;
  if (int error = openBeside(hostPath)) return error;
  syncChecked_ = true;
  if (::fchmod(fd_, static_cast<mode_t>(mode)) != 0) {
    const int error = detail::dosErrorFromErrno(errno, detail::Op::write);
    discard();
    return error;
  }
  return dosError::kNone;
}

int OutputFile::openBeside(const std::string& where) {
  const std::string directory = directoryOf(where);
  const std::string stem = workFileStem(baseNameOf(where), nameMaxOf(directory));
  if (stem.empty()) return dosError::kNameTooLong;
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string pattern = directory + "/." + stem + std::string(kWorkMark) + "XXXXXX";
    const int fd = createPendingFile(pattern, pending_);
    if (fd < 0) return detail::dosErrorFromErrno(errno, detail::Op::write, pattern);
    // Locked, and still there: another run that took it for a stale one
    // before the lock has removed it, and a new one is made.
    struct stat st;
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) {
      fd_ = fd;
      work_ = pattern;
      target_ = where;
      removeStaleWorkFiles(directory, baseNameOf(pattern));
      return dosError::kNone;
    }
    ::close(fd);
    releasePendingFile(std::exchange(pending_, -1));
  }
  return dosError::kAccessDenied;
}

int OutputFile::createTemporary(const std::string& hostPath) {
  discard();
  std::string path = hostPath;
  const int fd = createPendingFile(path, pending_, true);
  if (fd < 0)
    return errno == EEXIST ? dosError::kFileExists
                           : detail::dosErrorFromErrno(errno, detail::Op::write, hostPath);
  fd_ = fd;
  temporary_ = true;
  work_ = target_ = path;
  return dosError::kNone;
}

int OutputFile::write(const void* bytes, size_t count) {
  // Every long write (a report, a copy) passes here: a signal ends it.
  endIfStopRequested();
  if (fd_ < 0) return dosError::kInvalidHandle;
  if (const int error = writeAll(fd_, bytes, count)) return error;
  // A long report is on its way to the disk while the rest is written, so
  // that the sync of its commit has little left to wait for.
  if (!direct_ && !temporary_) {
    written_ += static_cast<long long>(count);
    if (written_ - startedToDisk_ >= kWriteBackEvery) {
      ::sync_file_range(fd_, startedToDisk_, written_ - startedToDisk_, SYNC_FILE_RANGE_WRITE);
      startedToDisk_ = written_;
    }
  }
  return dosError::kNone;
}

int OutputFile::copyRange(int sourceFd, long long offset, long long count) {
  if (fd_ < 0) return dosError::kInvalidHandle;
  off_t from = static_cast<off_t>(offset);
  bool kernelCopies = true;
  while (count > 0) {
    endIfStopRequested();
    const size_t chunk = static_cast<size_t>(std::min<long long>(count, 1 << 30));
    ssize_t n = -1;
    if (kernelCopies) {
      n = ::copy_file_range(sourceFd, &from, fd_, nullptr, chunk, 0);
      // Another file system, or a kernel without it: copied by reading.
      if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
        kernelCopies = false;
        continue;
      }
    } else {
      char buffer[1 << 16];
      n = ::pread(sourceFd, buffer, std::min(chunk, sizeof buffer), from);
      if (n > 0) {
        if (const int error = writeAll(fd_, buffer, static_cast<size_t>(n))) return error;
        from += n;
      }
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return detail::dosErrorFromErrno(errno, detail::Op::write);
    if (n == 0) return dosError::kReadError;  // the source ended early
    count -= n;
  }
  return dosError::kNone;
}

int OutputFile::keepGroup(unsigned gid) {
  if (fd_ < 0) return dosError::kInvalidHandle;
  if (::fchown(fd_, static_cast<uid_t>(-1), static_cast<gid_t>(gid)) != 0)
    return detail::dosErrorFromErrno(errno, detail::Op::write);
  return dosError::kNone;
}

int OutputFile::sync() {
  if (fd_ < 0) return dosError::kInvalidHandle;
  if (detail::syncDescriptor(fd_) != 0) return detail::dosErrorFromErrno(errno, detail::Op::write);
  return dosError::kNone;
}

int OutputFile::identity(FileIdentity& identity) const {
  identity = FileIdentity{};
  if (fd_ < 0) return dosError::kInvalidHandle;
  struct stat st;
  if (::fstat(fd_, &st) != 0) return detail::dosErrorFromErrno(errno, detail::Op::read);
  identity.device = static_cast<uint64_t>(st.st_dev);
  identity.inode = static_cast<uint64_t>(st.st_ino);
  return dosError::kNone;
}

int OutputFile::commit() {
  if (fd_ < 0) return dosError::kInvalidHandle;
  if (direct_ || temporary_) {
    // A device has nothing to sync; a temporary is read back, not kept.
    if (direct_) {
      const int closed = ::close(std::exchange(fd_, -1));
      work_.clear();
      return closed == 0 ? dosError::kNone : detail::dosErrorFromErrno(errno, detail::Op::write);
    }
    return dosError::kNone;
  }
  if (detail::syncDescriptor(fd_) != 0) return detail::dosErrorFromErrno(errno, detail::Op::write);
  if (::close(std::exchange(fd_, -1)) != 0)
    return detail::dosErrorFromErrno(errno, detail::Op::write);
  if (renamePendingFile(pending_, work_, target_) != 0)
    return detail::dosErrorFromErrno(errno, detail::Op::write, target_);
  pending_ = -1;
  const int synced = syncDirectory(directoryOf(target_));
  work_.clear();
  return syncChecked_ ? synced : dosError::kNone;
}

void OutputFile::discard() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!direct_ && !work_.empty()) ::unlink(work_.c_str());
  releasePendingFile(std::exchange(pending_, -1));
  work_.clear();
  target_.clear();
  direct_ = temporary_ = false;
  syncChecked_ = false;
  written_ = startedToDisk_ = 0;
}

// The work files of a directory whose writer is gone: one that is not
// locked is nobody's. Locked and checked to be still the same entry before
// it goes. Only those of one target when ofTarget is given (in any case).
bool removeStaleWorkFiles(const std::string& directory, const std::string& own,
                          std::string_view ofTarget) {
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return false;
  const std::string prefix = ofTarget.empty() ? "" : "." + std::string(ofTarget) + ".";
  const int at = ::dirfd(dir);
  bool removed = false;
  while (const dirent* e = ::readdir(dir)) {
    if (!isWorkFileName(e->d_name) || own == e->d_name ||
        ::strncasecmp(e->d_name, prefix.c_str(), prefix.size()) != 0)
      continue;
    const int fd =
        ::openat(at, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held, now;
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(at, e->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_ino == held.st_ino &&
        now.st_dev == held.st_dev && ::unlinkat(at, e->d_name, 0) == 0)
      removed = true;
    ::close(fd);
  }
  ::closedir(dir);
  return removed;
}

bool isWorkFileName(std::string_view name) {
  const size_t tail = kWorkMark.size() + kWorkRandom;
  if (name.size() < 2 + tail || name[0] != '.') return false;
  const std::string mark(name.substr(name.size() - tail, kWorkMark.size()));
  return ::strcasecmp(mark.c_str(), std::string(kWorkMark).c_str()) == 0;
}

std::string workFileStem(std::string_view targetName, size_t nameMax) {
  const size_t extra = 1 + kWorkMark.size() + kWorkRandom;
  if (targetName.empty() || targetName.size() > nameMax || nameMax <= extra) return {};
  size_t keep = std::min(targetName.size(), nameMax - extra);
  // Not in the middle of a UTF-8 character.
  while (keep > 1 && keep < targetName.size() &&
         (static_cast<unsigned char>(targetName[keep]) & 0xC0) == 0x80)
    --keep;
  return std::string(targetName.substr(0, keep));
}

int writeStandardOutput(const void* bytes, size_t count) {
  return writeAll(1, bytes, count);
}

bool isDeviceName(std::string_view dosName) {
  return detail::deviceOf(dosName) != dosDevice::kFile;
}

std::string suiteHostDirectory() {
  return detail::suiteDirectory();
}

std::string hostPathInResolvedDirectory(const std::string& hostPath) {
  char real[PATH_MAX];
  if (::realpath(directoryOf(hostPath).c_str(), real) == nullptr) return {};
  const std::string directory = real;
  return (directory == "/" ? "" : directory) + "/" + baseNameOf(hostPath);
}

std::string resolvedHostPath(const std::string& hostPath) {
  char real[PATH_MAX];
  if (::realpath(hostPath.c_str(), real) != nullptr) return real;
  return hostPathInResolvedDirectory(hostPath);
}

bool namesFileIn(const std::string& hostPath, const std::string& directory, std::string_view name) {
  const std::string target = resolvedHostPath(hostPath);
  if (target.empty()) return false;
  char real[PATH_MAX];
  if (::realpath(directory.c_str(), real) == nullptr) return false;
  const std::string folder = real;
  const std::string wanted(name);
  if (directoryOf(target) == folder &&
      ::strcasecmp(baseNameOf(target).c_str(), wanted.c_str()) == 0)
    return true;
  // The same file under another name or through a link.
  FileIdentity targetId;
  if (!hostFileIdentity(target, targetId)) return false;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  bool same = false;
  while (const dirent* e = ::readdir(dir)) {
    if (::strcasecmp(e->d_name, wanted.c_str()) != 0) continue;
    FileIdentity id;
    if (hostFileIdentity(folder + "/" + e->d_name, id) && id == targetId) same = true;
  }
  ::closedir(dir);
  return same;
}

}  // namespace platform
