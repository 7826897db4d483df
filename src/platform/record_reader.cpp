/*
 * Reads a regular file as fixed-size records, with the size taken once from fstat at the open. A
 * DOS name is first mapped to a host path and then opened like any other. The open sets the record
 * count and left_, the byte budget that readRecords draws down block by block. readRecordsAt
 * checks against the record count alone and brings its own offset, so it leaves that budget
 * untouched.
 */
#include "platform/record_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/program_internal.h"

namespace platform {

RecordReader::RecordReader(RecordReader&& other) noexcept {
  *this = std::move(other);
}

RecordReader& RecordReader::operator=(RecordReader&& other) noexcept {
  if (this != &other) {
    close();
    // The source gives up its descriptor, or its destructor would close the file now owned here.
    fd_ = std::exchange(other.fd_, -1);
    recordSize_ = other.recordSize_;
    records_ = other.records_;
    tail_ = other.tail_;
    left_ = other.left_;
    identity_ = other.identity_;
    host_ = std::move(other.host_);
    seen_ = std::exchange(other.seen_, nullptr);
    seenContext_ = std::exchange(other.seenContext_, nullptr);
  }
  return *this;
}

RecordReader::~RecordReader() {
  close();
}

// The watch stays set: both opens begin with a close, so one set before the open still sees the
// reads.
void RecordReader::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  records_ = tail_ = left_ = 0;
}

int RecordReader::openDos(std::string_view dosName, size_t recordSize) {
  close();
  if (detail::deviceOf(dosName) != dosDevice::kFile) return dosError::kAccessDenied;
  std::string host;
  if (int error = detail::hostPath(dosName, host)) return error;
  return openHost(host, recordSize);
}

int RecordReader::openHost(const std::string& hostPath, size_t recordSize) {
  close();
  // A size of zero would divide by zero below.
  if (recordSize == 0) return dosError::kAccessDenied;
  // Non-blocking only for the open: a FIFO named by mistake must not hang.
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return detail::dosErrorFromErrno(errno, detail::Op::read, hostPath);
  struct stat st;
  // Asked of the descriptor, not the path, so the file checked is the one that was opened.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return dosError::kAccessDenied;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  fd_ = fd;
  recordSize_ = recordSize;
  const long long size = static_cast<long long>(st.st_size);
  // 73 bytes in records of 7: 10 records, a tail of 3, and 70 bytes left to read.
  records_ = size / static_cast<long long>(recordSize);
  tail_ = size % static_cast<long long>(recordSize);
  left_ = records_ * static_cast<long long>(recordSize);
  identity_ = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  host_ = hostPath;
  return dosError::kNone;
}

int RecordReader::readRecords(void* buffer, size_t capacity, size_t& got) {
  got = 0;
  // The scan's one loop passes here, block by block: a signal ends it.
  endIfStopRequested();
  if (fd_ < 0) return dosError::kInvalidHandle;
  // Rounded down to whole records; a capacity below one record gives 0 bytes, which looks like the
  // end.
  size_t want = capacity - capacity % recordSize_;
  if (static_cast<long long>(want) > left_) want = static_cast<size_t>(left_);
  auto* at = static_cast<char*>(buffer);
  while (got < want) {
    const ssize_t n = ::read(fd_, at + got, want - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return detail::dosErrorFromErrno(errno, detail::Op::read);
    if (n == 0) break;  // the file was cut shorter since it was opened
    got += static_cast<size_t>(n);
  }
  left_ -= static_cast<long long>(got);
  // A file cut to 18 bytes with records of 7: 18 % 7 is 4, so got falls to 14. left_ goes to 0,
  // and later calls report the end even if the file grows again.
  if (got % recordSize_ != 0) {
    // What is left of a record cut off by a shorter file is no record.
    got -= got % recordSize_;
    left_ = 0;
  } else if (got < want) {
    left_ = 0;
  }
  // After the trimming, so the watcher gets no part of a record; a failed read returns before
  // this.
  if (seen_ != nullptr && got > 0) seen_(seenContext_, buffer, got);
  return dosError::kNone;
}

int RecordReader::readRecordsAt(long long first, size_t count, void* buffer, size_t& got) const {
  got = 0;
  if (fd_ < 0) return dosError::kInvalidHandle;
  if (first < 0 || first >= records_) return dosError::kNone;
  // With 10 records, first 8 and count 5 give 2. The check above keeps the difference at 1 or
  // more.
  count = static_cast<size_t>(std::min<long long>(static_cast<long long>(count), records_ - first));
  const size_t want = count * recordSize_;
  const off_t at = static_cast<off_t>(first) * static_cast<off_t>(recordSize_);
  auto* into = static_cast<char*>(buffer);
  size_t bytes = 0;
  while (bytes < want) {
    const ssize_t n = ::pread(fd_, into + bytes, want - bytes, at + static_cast<off_t>(bytes));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return detail::dosErrorFromErrno(errno, detail::Op::read);
    if (n == 0) break;  // the file was cut shorter since it was opened
    bytes += static_cast<size_t>(n);
  }
  got = bytes / recordSize_;
  return dosError::kNone;
}

bool hostFileIdentity(const std::string& hostPath, FileIdentity& identity) {
  struct stat st;
  // stat follows links, so a link and its target give the same identity.
  if (::stat(hostPath.c_str(), &st) != 0) return false;
  identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return true;
}

int hostPathOfDosName(std::string_view dosName, std::string& host) {
  return detail::hostPath(dosName, host);
}

}  // namespace platform
