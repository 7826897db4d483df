// The installer's file copy, written beside its target and renamed into
// place, and the questions it asks of the host about directories.
#include "platform/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/record_reader.h"
#include "platform/report_file.h"

namespace platform {

using detail::dosErrorFromErrno;
using detail::Op;

namespace {

int copyBytes(int in, OutputFile& out, const std::string& source) {
  char buffer[65536];
  for (;;) {
    ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return dosErrorFromErrno(errno, Op::read, source);
    if (n == 0) return dosError::kNone;
    if (int error = out.write(buffer, static_cast<size_t>(n))) return error;
  }
}

// The bytes go into a new file beside the target, which takes its place
// only when complete; on any failure the new file is removed.
int copyOpenFile(int in, const struct stat& st, const std::string& source,
                 const std::string& target) {
  OutputFile out;
  // A copy of a program stays runnable: the source's permissions.
  if (int error = out.replaceHost(target, st.st_mode & 0777))
    return error == dosError::kFileNotFound ? dosError::kPathNotFound : error;
  if (int error = copyBytes(in, out, source)) return error;
  return out.commit();
}

}  // namespace

int copyFileInto(std::string_view from, std::string_view directory) {
  if (detail::deviceOf(from)) return dosError::kAccessDenied;
  std::string source;
  if (int error = detail::hostPath(from, source)) return error;
  detail::ResolvedPath where;
  if (int error = detail::resolvePath(directory, where)) return error;
  // The copy keeps the host's spelling of the name ("log-in", not the DOS
  // form "LOG-IN"); a target that differs only in case is the one replaced.
  where.parts.push_back(detail::baseNameOf(source));
  const std::string target = detail::hostPathOf(where);
  const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (in < 0) return dosErrorFromErrno(errno, Op::read, source);
  struct stat st;
  int error = dosError::kNone;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) error = dosError::kAccessDenied;
  if (error == 0 && fcntl(in, F_SETFL, fcntl(in, F_GETFL) & ~O_NONBLOCK) != 0)
    error = dosErrorFromErrno(errno, Op::read);
  if (error == 0) error = copyOpenFile(in, st, source, target);
  close(in);
  return error;
}

bool sameEntry(std::string_view a, std::string_view b) {
  std::string hostA, hostB;
  FileIdentity idA, idB;
  return detail::hostPath(a, hostA) == 0 && detail::hostPath(b, hostB) == 0 &&
         hostFileIdentity(hostA, idA) && hostFileIdentity(hostB, idB) && idA == idB;
}

bool plainFile(std::string_view path) {
  std::string host;
  struct stat st;
  return detail::hostPath(path, host) == 0 && stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

long long directoryFree(std::string_view directory) {
  detail::ResolvedPath where;
  if (detail::resolvePath(directory, where) != 0) return -1;
  for (const detail::DrivePart& part : detail::driveParts(std::getenv("TALLIX_DISK_FREE")))
    if (part.drive == where.drive) return diskFree(where.drive);
  struct statvfs fs;
  if (statvfs(detail::hostPathOf(where).c_str(), &fs) != 0) return -1;
  return static_cast<long long>(fs.f_bavail) * static_cast<long long>(fs.f_frsize);
}

}  // namespace platform
