// Reading a file of fixed-size records in large blocks: the totals scan's
// one source of bytes. A reader sees the whole records the file held when it
// was opened, so a log that grows on another terminal while a report runs
// (LOG-OFF appending) does not change what the report counts, and a tail
// shorter than a record is no record.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos.h"

namespace platform {

// An open record file; it closes itself and cannot be copied.
class RecordReader {
 public:
  RecordReader() = default;
  RecordReader(RecordReader&& other) noexcept;
  RecordReader& operator=(RecordReader&& other) noexcept;
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;
  ~RecordReader();

  bool isOpen() const { return fd_ >= 0; }
  long long wholeRecords() const { return records_; }  // at the time of opening
  long long tailBytes() const { return tail_; }        // bytes after the last whole record
  FileIdentity identity() const { return identity_; }
  const std::string& hostPath() const { return host_; }

  // Opens a DOS name ("LOGS.PRM", "C:\LOGS\LOGS.PRM") or a host path, as a
  // file of records of recordSize bytes. Plain files only. DOS error numbers.
  [[nodiscard]] int openDos(std::string_view dosName, size_t recordSize);
  [[nodiscard]] int openHost(const std::string& hostPath, size_t recordSize);
  // Up to `capacity` bytes of whole records into buffer; `got` is how many
  // came (a multiple of the record size; 0 at the end). A short read of the
  // system is read on, not an error; an error is a DOS error number.
  [[nodiscard]] int readRecords(void* buffer, size_t capacity, size_t& got);
  // Records first to first + count - 1 of those the file held when it was
  // opened, into buffer, with pread: several threads may read one file at
  // once, and the position of readRecords is not moved. `got` counts whole
  // records, fewer when the file was cut shorter since. A watch (below) is
  // not told: it sees the reads in the file's order.
  [[nodiscard]] int readRecordsAt(long long first, size_t count, void* buffer, size_t& got) const;
  // seen(context, bytes, count) with the whole records of every read, in
  // the file's order: a reader of its own sees them in the same pass.
  void watch(void (*seen)(void* context, const void* bytes, size_t count), void* context) {
    seen_ = seen;
    seenContext_ = context;
  }
  void close();

 private:
  int fd_ = -1;
  size_t recordSize_ = 1;
  long long records_ = 0, tail_ = 0, left_ = 0;  // left_: bytes of whole records still to read
  FileIdentity identity_;
  void (*seen_)(void*, const void*, size_t) = nullptr;
  void* seenContext_ = nullptr;
  std::string host_;
};

// The identity of an existing host file; false when there is none.
bool hostFileIdentity(const std::string& hostPath, FileIdentity& identity);
// The host path of a DOS name, through the drive map; 15 for an unmapped drive.
[[nodiscard]] int hostPathOfDosName(std::string_view dosName, std::string& host);

}  // namespace platform
