/*
 * Opens, reads and changes a billing ledger and its journal through POSIX descriptors, turning
 * errno into DOS error codes where 0 means success. Refusals of a particular kind of file travel
 * separately, as a LedgerRefusal beside the access-denied code. A rewrite runs from
 * LedgerFile::open through LedgerRewrite::begin, which takes over the old file's mode and group,
 * to copies made from the old descriptor. Appends and writes at an offset share
 * openLedgerToAppend, so both meet the same checks. JournalFile holds its own descriptor and syncs
 * each change before reporting success.
 */
#include "platform/ledger_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/dos_internal.h"
#include "platform/host_names.h"
#include "platform/shared_suite.h"

namespace platform {

namespace {

using detail::baseNameOf;
using detail::directoryOf;
using detail::dosErrorFromErrno;
using detail::Op;

// Device and inode are taken together because an inode number is unique only within its own
// device.
FileIdentity identityOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

}  // namespace

const char* ledgerRefusalText(LedgerRefusal refusal) {
  switch (refusal) {
    case LedgerRefusal::none:
      return "";
    case LedgerRefusal::link:
      return "it is a symbolic link";
    case LedgerRefusal::hardLinks:
      return "it has other hard links";
    case LedgerRefusal::notPlain:
      return "it is not a plain file";
    case LedgerRefusal::notWritable:
      return "you may not write it";
  }
  // Reached only by a value outside the enumeration; the switch has no default, so a compiler can
  // point out an enumerator left out.
  return "";
}

LedgerFile::~LedgerFile() {
  close();
}

void LedgerFile::close() {
  // fd_ becomes -1 before the descriptor is closed, so a second close, or the destructor after
  // one, does nothing. Size, mode and identity keep their last values; only exists() tells that
  // the file is gone.
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

// A missing ledger is success with exists() false, so callers must test both. All checks on the
// opened file use fstat on the descriptor, which describes the file actually held even if the name
// is moved meanwhile.
int LedgerFile::open(const std::string& hostPath, bool forChange, LedgerRefusal& refusal) {
  close();
  refusal = LedgerRefusal::none;
  // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO; the type check
  // below then refuses it. O_NOFOLLOW makes a link in the last path component fail with ELOOP.
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return dosError::kNone;
    if (errno == ELOOP) {
      refusal = LedgerRefusal::link;
      return dosError::kAccessDenied;
    }
    return dosErrorFromErrno(errno, Op::read, hostPath);
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    // The error is worked out before ::close, which may itself change errno.
    const int error = dosErrorFromErrno(errno, Op::read);
    ::close(fd);
    return error;
  }
  // Stored before the checks, so each refusal below can release the descriptor through close().
  fd_ = fd;
  size_ = st.st_size;
  identity_ = identityOf(st);
  // Keeps the permission, set-id and sticky bits and drops the file type: 0100640 becomes 0640.
  mode_ = st.st_mode & 07777;
  group_ = st.st_gid;
  if (!S_ISREG(st.st_mode)) {
    refusal = LedgerRefusal::notPlain;
    close();
    return dosError::kAccessDenied;
  }
  if (!forChange) return dosError::kNone;
  // A rename would part the other names from the ledger they bill from.
  if (st.st_nlink > 1) refusal = LedgerRefusal::hardLinks;
  // The real user's right, as for a set-group program: a rewrite must not
  // do what the person could not do to the file itself.
  else if (::access(hostPath.c_str(), W_OK) != 0)
    refusal = LedgerRefusal::notWritable;
  if (refusal != LedgerRefusal::none) {
    close();
    return dosError::kAccessDenied;
  }
  return dosError::kNone;
}

// pread may return fewer bytes than asked, so the loop goes on until count is used up. With a
// 10-byte file, offset 8 and count 4, the first call gives 2 bytes and the next 0, hence
// kReadError with those 2 bytes already in the buffer. The descriptor's own position is not moved.
int LedgerFile::readAt(long long offset, void* buffer, size_t count) const {
  auto* at = static_cast<char*>(buffer);
  while (count > 0) {
    const ssize_t n = ::pread(fd_, at, count, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return dosErrorFromErrno(errno, Op::read);
    if (n == 0) return dosError::kReadError;
    at += n;
    offset += n;
    count -= static_cast<size_t>(n);
  }
  return dosError::kNone;
}

int openLedgerToAppend(DosFile& file, const std::string& hostPath, LedgerRefusal& refusal) {
  file = DosFile{};
  refusal = LedgerRefusal::none;
  // O_APPEND is left out on purpose of the positioned writes: on Linux, pwrite to a descriptor
  // with that flag ignores its offset and writes at the end.
  constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  int fd = ::open(hostPath.c_str(), kFlags);
  bool created = false;
  if (fd < 0 && errno == ENOENT) {
    // O_EXCL makes the creation fail if the name has appeared since the first open, so created is
    // true only for a file this call made.
    fd = ::open(hostPath.c_str(), kFlags | O_CREAT | O_EXCL, sharedFileMode());
    created = fd >= 0;
    // Another program made it first: that one is the ledger.
    if (fd < 0 && errno == EEXIST) fd = ::open(hostPath.c_str(), kFlags);
  }
  if (fd < 0) {
    if (errno == ELOOP) {
      refusal = LedgerRefusal::link;
      return dosError::kAccessDenied;
    }
    return dosErrorFromErrno(errno, Op::write, hostPath);
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int error = dosErrorFromErrno(errno, Op::read);
    ::close(fd);
    return error;
  }
  if (!S_ISREG(st.st_mode))
    refusal = LedgerRefusal::notPlain;
  else if (st.st_nlink > 1)
    refusal = LedgerRefusal::hardLinks;
  if (refusal != LedgerRefusal::none) {
    ::close(fd);
    return dosError::kAccessDenied;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // The mode given to open is cut by the umask, so a file made here gets its group access
  // afterwards. An existing ledger is left as it is.
  if (created) {
    shareWithGroup(fd);
    (void)detail::syncDirectory(directoryOf(hostPath));
  }
  // Set only on success; each error path after the open has closed the descriptor itself.
  file.fd = fd;
  return dosError::kNone;
}

std::string ledgerRefusalAdvice(LedgerRefusal refusal) {
  if (refusal == LedgerRefusal::link || refusal == LedgerRefusal::hardLinks)
    return std::string(ledgerRefusalText(refusal)) +
           "; one ledger is shared by sharing the suite (tallycfg --share)";
  return ledgerRefusalText(refusal);
}

// For a link this is the link's own identity, which differs from its target's. On failure identity
// is left untouched.
bool entryIdentity(const std::string& hostPath, FileIdentity& identity) {
  struct stat st;
  if (::lstat(hostPath.c_str(), &st) != 0) return false;
  identity = identityOf(st);
  return true;
}

int LedgerRewrite::begin(const std::string& hostPath, const LedgerFile& old, bool& modeKept) {
  modeKept = true;
  unsigned mode = old.exists() ? old.mode() : sharedFileMode();
  // A ledger left unwritable to the group by an older run is mended here.
  if (sharedSuite().shared) mode |= 0660;
  if (const int error = out_.replaceHost(hostPath, mode)) return error;
  if (!old.exists()) return dosError::kNone;
  // Whoever bills from the ledger through its group keeps reading it.
  if (const int error = out_.keepGroup(old.group())) {
    out_.discard();
    modeKept = false;
    return error;
  }
  return dosError::kNone;
}

int LedgerRewrite::copyFrom(const LedgerFile& old, long long offset, long long count) {
  return out_.copyRange(old.descriptor(), offset, count);
}

// Bytes beyond offset + count stay, as nothing is truncated. A failure midway can leave the first
// part written, and a count of 0 still opens or creates the ledger and syncs it.
int writeLedgerAt(const std::string& hostPath, long long offset, const void* bytes, size_t count) {
  // Opened, and made, as every append opens the ledger: its group's and
  // its refusals the same.
  DosFile file;
  LedgerRefusal refusal;
  if (const int error = openLedgerToAppend(file, hostPath, refusal)) return error;
  const auto* at = static_cast<const char*>(bytes);
  while (count > 0) {
    const ssize_t n = ::pwrite(file.fd, at, count, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return dosErrorFromErrno(errno, Op::write);
    at += n;
    offset += n;
    count -= static_cast<size_t>(n);
  }
  if (detail::syncDescriptor(file.fd) != 0) return dosErrorFromErrno(errno, Op::write);
  return dosError::kNone;
}

void removeLedgerWorkFiles(const std::string& ledgerHostPath) {
  // OutputFile's work files of this ledger; one still locked is being
  // written and stays.
  const std::string directory = directoryOf(ledgerHostPath);
  if (removeStaleWorkFiles(directory, "", baseNameOf(ledgerHostPath)))
    (void)detail::syncDirectory(directory);
}

JournalFile::~JournalFile() {
  close();
}

void JournalFile::close() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

// Success does not prove that the journal is open: without create, a missing one also returns
// kNone, so isOpen() must be asked.
int JournalFile::open(const std::string& hostPath, bool create, bool readOnly) {
  close();
  // Kept because append needs the directory of a newly made journal.
  path_ = hostPath;
  // With O_APPEND each write goes to the current end, whatever position the descriptor had.
  int flags = (readOnly ? O_RDONLY : O_RDWR | O_APPEND) | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
  refusal_ = LedgerRefusal::none;
  int fd = ::open(hostPath.c_str(), flags | O_NONBLOCK);
  created_ = false;
  if (fd < 0 && errno == ENOENT && create) {
    fd = ::open(hostPath.c_str(), flags | O_CREAT | O_EXCL, sharedFileMode());
    created_ = fd >= 0;
    if (created_) shareWithGroup(fd);
  }
  if (fd < 0) {
    if (errno == ENOENT && !create) return dosError::kNone;
    if (errno == ELOOP || errno == EISDIR) {
      refusal_ = errno == ELOOP ? LedgerRefusal::link : LedgerRefusal::notPlain;
      return dosError::kAccessDenied;
    }
    return dosErrorFromErrno(errno, Op::write, hostPath);
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (!readOnly && st.st_nlink > 1)) {
    refusal_ =
        st.st_nlink > 1 && S_ISREG(st.st_mode) ? LedgerRefusal::hardLinks : LedgerRefusal::notPlain;
    ::close(fd);
    return dosError::kAccessDenied;
  }
  // Blocking again: a plain file's reads and writes.
  (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  return dosError::kNone;
}

int JournalFile::readAll(std::string& text) const {
  return readFrom(0, text);
}

// Collects pieces of up to 65,536 bytes until pread returns 0: 100,000 bytes come as 65,536 and
// then 34,464 when the reads are full. An offset at or past the end gives empty text and success;
// after a read error, text holds what came before it.
int JournalFile::readFrom(long long offset, std::string& text) const {
  text.clear();
  if (fd_ < 0) return dosError::kInvalidHandle;
  char buffer[1 << 16];
  off_t at = static_cast<off_t>(offset);
  for (;;) {
    const ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return dosErrorFromErrno(errno, Op::read);
    if (n == 0) return dosError::kNone;
    text.append(buffer, static_cast<size_t>(n));
    at += n;
  }
}

int JournalFile::size(long long& bytes) const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return dosError::kInvalidHandle;
  bytes = st.st_size;
  return dosError::kNone;
}

// An error does not mean that nothing was added: the text may be written in part, or in full with
// the sync failing.
int JournalFile::append(std::string_view text) {
  if (fd_ < 0) return dosError::kInvalidHandle;
  if (const int error = detail::writeAll(fd_, text.data(), text.size())) return error;
  if (detail::syncDescriptor(fd_) != 0) return dosErrorFromErrno(errno, Op::write);
  // A new journal's name must survive a crash as well as its first line.
  if (created_) {
    if (const int error = detail::syncDirectory(directoryOf(path_))) return error;
    // Cleared only once the directory is synced, so after a failure the next append tries that
    // sync again.
    created_ = false;
  }
  return dosError::kNone;
}

// The next append lands at the new end because of O_APPEND. A size larger than the file would
// lengthen it with zero bytes, as ftruncate does.
int JournalFile::truncateTo(long long size) {
  if (fd_ < 0) return dosError::kInvalidHandle;
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0 || detail::syncDescriptor(fd_) != 0)
    return dosErrorFromErrno(errno, Op::write);
  return dosError::kNone;
}

}  // namespace platform
