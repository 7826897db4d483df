// The host's errors as DOS error numbers, the device names and the writes
// that every file of the layer shares: no terminal and no printer here, so
// that a program without a screen (tallycfg) links only this.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/sync_observer.h"

namespace platform {
namespace detail {
namespace {

// The casts to unsigned char are needed because toupper is undefined for a negative char, which is
// what a byte above 127 becomes where char is signed.
bool sameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// A path without a slash lies in the current directory, which is taken to exist. stat follows
// links, so a link to a directory counts as one.
bool parentIsDirectory(const std::string& host) {
  if (host.find('/') == std::string::npos) return true;
  struct stat st;
  return stat(directoryOf(host).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// One write may take fewer bytes than asked: with count 10 and a first result of 4, the next call
// starts at byte 4 and asks for 6. On an error the bytes already written stay in the file.
int writeAll(int fd, const void* bytes, size_t count) {
  const auto* at = static_cast<const char*>(bytes);
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd, at + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return dosErrorFromErrno(errno, Op::write);
    // Without this exit a write that takes nothing would repeat forever.
    if (n == 0) return dosError::kWriteError;
    done += static_cast<size_t>(n);
  }
  return dosError::kNone;
}

namespace {
// Process-wide: the syncs of every file of the layer go to the one observer
// a crash test sets.
SyncObserver* syncObserver = nullptr;
}  // namespace

int syncDirectory(const std::string& directory) {
  const int dir = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return dosErrorFromErrno(errno, Op::write, directory);
  // The error is worked out before close, which may change errno.
  const int error = fsync(dir) == 0 ? dosError::kNone : dosErrorFromErrno(errno, Op::write);
  close(dir);
  if (error == dosError::kNone && syncObserver != nullptr) syncObserver->directorySynced(directory);
  return error;
}

// Hands back the plain result of fsync with errno untouched on failure, because syncFile reads
// errno to decide whether a device's refusal matters.
int syncDescriptor(int fd) {
  const int synced = fsync(fd);
  if (synced == 0 && syncObserver != nullptr) syncObserver->fileSynced(fd);
  return synced;
}

// The operation counts only for numbers the switch does not name: EIO gives kReadError for a read,
// kWriteError for a write and kAccessDenied for anything else.
int dosErrorFromErrno(int err, Op op, const std::string& host) {
  switch (err) {
    case 0:
      return dosError::kNone;
    case ENOENT:
      // For "/srv/LOGS/A.DAT" the answer is kFileNotFound if /srv/LOGS is a directory, else
      // kPathNotFound. Without a host path there is no parent to look at, so the file is blamed.
      return host.empty() || parentIsDirectory(host) ? dosError::kFileNotFound
                                                     : dosError::kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return dosError::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return dosError::kTooManyFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case EBUSY:
    case ETXTBSY:
      return dosError::kAccessDenied;
    case ENOMEM:
      return dosError::kNoMemory;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return dosError::kWriteError;
    case EROFS:
      return dosError::kWriteProtected;
    case ENXIO:
    case ENODEV:
      return dosError::kDriveNotReady;
    case EBADF:
      return dosError::kAccessDenied;  // e.g. a write to a file opened to read
    default:
      break;
  }
  if (op == Op::read) return dosError::kReadError;
  if (op == Op::write) return dosError::kWriteError;
  return dosError::kAccessDenied;
}

// Callers use the result as a condition, so kFile must stay zero and the devices nonzero.
// "C:\LOGS\prn.txt" is cut to "prn.txt", then to "prn", and gives the printer.
int deviceOf(std::string_view name) {
  size_t slash = name.find_last_of("\\/:");
  // "LPT1:" names the device too: drop the colon before taking the name.
  if (!name.empty() && name.back() == ':') {
    name.remove_suffix(1);
    // The first search stopped at the colon just dropped; its index would now make remove_prefix
    // run past the end of the view.
    slash = name.find_last_of("\\/:");
  }
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  // The cut is at the first dot, so "NUL.A.B" is still NUL; without a dot, find gives npos and the
  // whole name stays.
  name = name.substr(0, name.find('.'));
  if (sameLetters(name, "CON")) return dosDevice::kConsole;
  if (sameLetters(name, "LPT1") || sameLetters(name, "PRN")) return dosDevice::kPrinter;
  if (sameLetters(name, "NUL")) return dosDevice::kNul;
  return dosDevice::kFile;
}

}  // namespace detail

// Only the pointer is kept, so the observer must outlive the syncs it watches; null stops the
// reports.
void observeSyncsForTests(SyncObserver* observer) {
  detail::syncObserver = observer;
}

// The texts are literals: the caller never frees them, and an unlisted code still gets a text, not
// null.
const char* dosErrorText(int code) {
  switch (code) {
    case dosError::kNone:
      return "No error";
    case dosError::kFileNotFound:
      return "File not found";
    case dosError::kPathNotFound:
      return "Path not found";
    case dosError::kTooManyFiles:
      return "Too many open files";
    case dosError::kAccessDenied:
      return "Access denied";
    case dosError::kInvalidHandle:
      return "Invalid handle";
    case dosError::kNoMemory:
      return "Not enough memory";
    case dosError::kInvalidDrive:
      return "Invalid drive";
    case dosError::kNoMoreFiles:
      return "No more files";
    case dosError::kLockViolation:
      return "Lock violation";
    case dosError::kReadError:
      return "Disk read error";
    case dosError::kWriteError:
      return "Disk write error";
    case dosError::kWriteProtected:
      return "Disk is write protected";
    case dosError::kDriveNotReady:
      return "Drive not ready";
    case dosError::kFileExists:
      return "File exists";
    case dosError::kPrinterRefused:
      return "Device write fault";
    case dosError::kNameTooLong:
      return "File name too long";
    default:
      return "Unknown error";
  }
}

}  // namespace platform
