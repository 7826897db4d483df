// A LogRecord seen in place over its 73 raw bytes: the scan's hot loop
// reads a field only when it needs it and allocates nothing. Bytes from any
// file are read safely: a length byte above its field's capacity counts as
// the capacity.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "records/log_record.h"

namespace logs {

struct RecordView {
  const uint8_t* bytes = nullptr;  // records::kLogRecordSize bytes

  static constexpr size_t kName = 0, kLogOn = 9, kLogOff = 16, kUse = 23, kComment = 32;
  static constexpr size_t kNameCapacity = 8, kUseCapacity = 8, kCommentCapacity = 40;

  // Within the stored length.
  std::string_view name() const { return counted(kName, kNameCapacity); }
  std::string_view use() const { return counted(kUse, kUseCapacity); }
  std::string_view comment() const { return counted(kComment, kCommentCapacity); }
  // Every character position, whatever the length says.
  std::string_view nameColumn() const { return chars(kName, kNameCapacity); }
  std::string_view useColumn() const { return chars(kUse, kUseCapacity); }

  int logOnDay() const { return bytes[kLogOn]; }
  int logOnMonth() const { return bytes[kLogOn + 1]; }
  int logOnYear() const { return bytes[kLogOn + 2] | (bytes[kLogOn + 3] << 8); }
  platform::Stamp logOn() const { return records::decodeStamp(bytes + kLogOn); }
  platform::Stamp logOff() const { return records::decodeStamp(bytes + kLogOff); }

 private:
  std::string_view chars(size_t at, size_t capacity) const {
    return {reinterpret_cast<const char*>(bytes + at + 1), capacity};
  }
  std::string_view counted(size_t at, size_t capacity) const {
    return chars(at, capacity).substr(0, std::min<size_t>(bytes[at], capacity));
  }
};

}  // namespace logs
