// The installer's file copy, written beside its target and renamed into
// place, and the questions it asks of the host about directories.
#include "platform/file_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/record_reader.h"
#include "platform/report_file.h"
#include "platform/text_parts.h"

namespace platform {

// Joins DOS directories with host names to form host paths, then lists, copies, removes, compares
// or measures what is there. A copy keeps a fixed order: open and check the source, prepare the
// target, move the bytes through one buffer, commit. The first error skips the later steps, and a
// source once opened is closed either way. No state is kept between calls, but the umask read here
// belongs to the whole process.
mode_t detail::currentUmask() {
  // umask() tells the old mask only while setting a new one, so the two calls must stay together.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

using detail::dosErrorFromErrno;
using detail::Op;

namespace {

constexpr size_t kBlock = 1 << 20;

// TALLIX_COPY_PACE: bytes a second, or 0 for full speed.
long long copyPace() {
  const char* text = std::getenv("TALLIX_COPY_PACE");
  if (text == nullptr) return 0;
  // Text that does not parse counts as 0, and the copy slows down only for a pace above 0.
  return parseDecimal(text).value_or(0);
}

double secondsSince(const timespec& start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The nanosecond part may be negative and still adds up: from 1.9 s to 3.1 s is 2 - 0.8 = 1.2.
  return static_cast<double>(now.tv_sec - start.tv_sec) +
         static_cast<double>(now.tv_nsec - start.tv_nsec) / 1e9;
}

// Holds the copy back to the pace: `copied` bytes take copied / pace seconds.
void keepPace(long long copied, long long pace, const timespec& start) {
  // Measured from the start of the copy, so one long sleep shortens the next. At pace 1000, 500
  // bytes after 0.2 s are 0.3 s early.
  const double behind =
      static_cast<double>(copied) / static_cast<double>(pace) - secondsSince(start);
  if (behind <= 0) return;
  timespec wait;
  wait.tv_sec = static_cast<time_t>(behind);
  wait.tv_nsec = static_cast<long>((behind - static_cast<double>(wait.tv_sec)) * 1e9);
  // An interrupted nanosleep leaves the remaining time in wait, so the loop sleeps only the rest.
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

int copyBytes(int in, OutputFile& out, const std::string& source, const CopyProgress& progress) {
  // The copy's own, for as long as it runs.
  const std::unique_ptr<char[]> buffer(new char[kBlock]);
  // A pace of 80000 gives blocks of 10000 bytes, about eight progress calls a second. A pace below
  // 8 would give 0, and a read of 0 bytes looks like the end of the file, hence the minimum of 1.
  const long long pace = copyPace();
  // Paced, the blocks are small enough for the progress to move.
  const size_t block =
      pace > 0 ? std::clamp<size_t>(static_cast<size_t>(pace / 8), 1, kBlock) : kBlock;
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  long long copied = 0;
  for (;;) {
    ssize_t n = read(in, buffer.get(), block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return dosErrorFromErrno(errno, Op::read, source);
    if (n == 0) return dosError::kNone;
    if (int error = out.write(buffer.get(), static_cast<size_t>(n))) return error;
    copied += n;
    if (pace > 0) keepPace(copied, pace, start);
    if (progress) progress(copied);
  }
}

std::string hostName(std::string_view name) {
  // Cut at the first NUL, where the host's calls would end the name too; without one, find gives
  // npos and the whole name is taken.
  return std::string(name.substr(0, name.find('\0')));
}

// The host path of a DOS directory joined with a host name.
int hostPathIn(std::string_view directory, std::string_view name, std::string& host) {
  if (int error = detail::hostPath(directory, host)) return error;
  if (host.back() != '/') host += '/';
  host += hostName(name);
  return dosError::kNone;
}

}  // namespace

int listDirectory(std::string_view directory, std::vector<DirectoryEntry>& entries) {
  // Cleared before the path is looked at, so a failed call leaves no old entries.
  entries.clear();
  std::string host;
  if (int error = detail::hostPath(directory, host)) return error;
  DIR* dir = opendir(host.c_str());
  if (dir == nullptr) {
    const int error = dosErrorFromErrno(errno, Op::read, host);
    return error == dosError::kFileNotFound ? dosError::kPathNotFound : error;
  }
  int error = dosError::kNone;
  for (;;) {
    // readdir returns null both at the end and on failure; only errno tells them apart, and the
    // calls below may have set it.
    errno = 0;
    const dirent* e = readdir(dir);
    if (e == nullptr) {
      if (errno != 0) error = dosErrorFromErrno(errno, Op::read, host);
      break;
    }
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    DirectoryEntry entry;
    entry.hostName = name;
    const std::string path = host + "/" + name;
    struct stat st;
    // lstat sees a link itself, and stat below follows it. An entry that fails here is still
    // listed, with its error, and the listing goes on.
    if (lstat(path.c_str(), &st) != 0) {
      entry.error = dosErrorFromErrno(errno, Op::read, path);
    } else if (S_ISLNK(st.st_mode)) {
      if (stat(path.c_str(), &st) != 0) {
        entry.kind = DirectoryEntry::Kind::danglingLink;
      } else if (S_ISDIR(st.st_mode)) {
        entry.kind = DirectoryEntry::Kind::linkToDirectory;
      } else if (S_ISREG(st.st_mode)) {
        entry.kind = DirectoryEntry::Kind::file;
        entry.size = static_cast<long long>(st.st_size);
      }
    } else if (S_ISDIR(st.st_mode)) {
      entry.kind = DirectoryEntry::Kind::directory;
    } else if (S_ISREG(st.st_mode)) {
      entry.kind = DirectoryEntry::Kind::file;
      entry.size = static_cast<long long>(st.st_size);
    }
    entries.push_back(std::move(entry));
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
    return a.hostName < b.hostName;
  });
  return error;
}

int copyFileInto(std::string_view fromDirectory, std::string_view name,
                 std::string_view toDirectory, std::string_view targetName,
                 const CopyProgress& progress) {
  std::string source, target;
  if (int error = hostPathIn(fromDirectory, name, source)) return error;
  if (int error = hostPathIn(toDirectory, targetName, target)) return error;
  // O_NONBLOCK keeps the open from waiting on a FIFO without a writer, and O_NOCTTY keeps a
  // terminal from becoming the controlling one.
  const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (in < 0) return dosErrorFromErrno(errno, Op::read, source);
  struct stat st;
  int error = dosError::kNone;
  // Asked of the open descriptor, so the file checked is the one read, even if the name changes
  // hands meanwhile.
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) error = dosError::kAccessDenied;
  if (error == 0 && fcntl(in, F_SETFL, fcntl(in, F_GETFL) & ~O_NONBLOCK) != 0)
    error = dosErrorFromErrno(errno, Op::read);
  OutputFile out;
  // A copy of a program stays runnable, as cp makes a new file: the
  // source's permission bits less the umask.
  if (error == 0) {
    // Mode 04755 under umask 027 gives 0755, then 0750.
    error = out.replaceHost(target, st.st_mode & 0777 & ~detail::currentUmask());
    if (error == dosError::kFileNotFound) error = dosError::kPathNotFound;
  }
  if (error == 0) error = copyBytes(in, out, source, progress);
  if (error == 0) error = out.commit();
  close(in);
  return error;
}

int removeFileIn(std::string_view directory, std::string_view name) {
  std::string host;
  if (int error = hostPathIn(directory, name, host)) return error;
  struct stat st;
  // lstat, so a link is judged and removed itself, even a dangling one, and its target stays.
  if (lstat(host.c_str(), &st) != 0) return dosErrorFromErrno(errno, Op::other, host);
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return dosError::kAccessDenied;
  if (unlink(host.c_str()) != 0) return dosErrorFromErrno(errno, Op::write, host);
  // An error here comes back although the name is already gone.
  return detail::syncDirectory(detail::directoryOf(host));
}

bool sameEntryIn(std::string_view directory, std::string_view a, std::string_view b) {
  std::string hostA, hostB;
  struct stat stA, stB;
  // Because of lstat, two symbolic links to one file differ, while two hard links to it count as
  // the same entry.
  return hostPathIn(directory, a, hostA) == 0 && hostPathIn(directory, b, hostB) == 0 &&
         lstat(hostA.c_str(), &stA) == 0 && lstat(hostB.c_str(), &stB) == 0 &&
         stA.st_dev == stB.st_dev && stA.st_ino == stB.st_ino;
}

std::string shownName(std::string_view hostName) {
  return detail::dosName(hostName);
}

bool sameEntry(std::string_view a, std::string_view b) {
  std::string hostA, hostB;
  FileIdentity idA, idB;
  return detail::hostPath(a, hostA) == 0 && detail::hostPath(b, hostB) == 0 &&
         hostFileIdentity(hostA, idA) && hostFileIdentity(hostB, idB) && idA == idB;
}

std::string entryKindOf(std::string_view hostPath) {
  struct stat st;
  if (::stat(std::string(hostPath).c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
  if (S_ISDIR(st.st_mode)) return "a directory";
  if (S_ISFIFO(st.st_mode)) return "a pipe (FIFO)";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return "a device";
}

bool nobodyReadsFifo(const std::string& hostPath, int dosError) {
  struct stat st;
  // The parameter hides the namespace of the same name, but a name before :: is looked up only
  // among namespaces and types.
  return dosError == dosError::kDriveNotReady && ::stat(hostPath.c_str(), &st) == 0 &&
         S_ISFIFO(st.st_mode);
}

std::string hostDirectoryOf(std::string_view directory) {
  std::string host;
  return detail::hostPath(directory, host) == 0 ? host : std::string();
}

long long directoryFree(std::string_view directory) {
  detail::ResolvedPath where;
  if (detail::resolvePath(directory, where) != 0) return -1;
  // A setting for another drive does not count; the file system is then measured.
  for (const detail::DrivePart& part : detail::driveParts(std::getenv("TALLIX_DISK_FREE")))
    if (part.drive == where.drive) return diskFree(where.drive);
  struct statvfs fs;
  if (statvfs(detail::hostPathOf(where).c_str(), &fs) != 0) return -1;
  // f_bavail counts blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096 are
  // 4096000 bytes.
  return static_cast<long long>(fs.f_bavail) * static_cast<long long>(fs.f_frsize);
}

long long directoryBlockSize(std::string_view directory) {
  std::string host;
  struct statvfs fs;
  // A reported size of 0 also becomes 1, so the result can be divided by.
  if (detail::hostPath(directory, host) != 0 || statvfs(host.c_str(), &fs) != 0 || fs.f_frsize == 0)
    return 1;
  return static_cast<long long>(fs.f_frsize);
}

}  // namespace platform
