// LogRecord: the 73-byte record of one log-on period, the only thing LOG-IN,
// LOG-OFF and TALLYSUM exchange. Layout (little-endian, no padding):
//   0 name(9)  9 logOn day,month  11 year(2)  13 hour,minute,second
//  16 logOff day,month  18 year(2)  20 hour,minute,second  23 use(9)  32 comment(41)
#pragma once
#include <array>
#include <cstdint>

#include "platform/stamp.h"
#include "records/counted_string.h"

namespace records {

inline constexpr size_t kLogRecordSize = 73;

struct LogRecord {
  CountedString<8> name;
  // Stored as day, month, year(2), hour, minute, second: each field cut to
  // its bytes when the record is written.
  platform::Stamp logOn, logOff;
  CountedString<8> use;
  CountedString<40> comment;
};

using LogRecordBytes = std::array<uint8_t, kLogRecordSize>;
LogRecordBytes encodeLogRecord(const LogRecord& record);
LogRecord decodeLogRecord(const uint8_t* bytes);  // kLogRecordSize bytes
// The 7 bytes of a stamp at offset 9 (log-on) or 16 (log-off).
inline platform::Stamp decodeStamp(const uint8_t* b) {
  return {getU16(b + 2), b[1], b[0], b[4], b[5], b[6]};
}

// What makes 73 bytes no record that the suite could have written: a length
// byte above its field's capacity, or a stamp that is no real date and time
// (month 1 to 12, a day of that month, hour < 24, minute and second < 60).
// The log-off stamp may be all zeros (the entry is open). A log-off earlier
// than the log-on is no fault: the clock may have been set back.
enum class LogRecordFault {
  none,
  nameLength,
  useLength,
  commentLength,
  logOnDate,
  logOnTime,
  logOffDate,
  logOffTime,
};
LogRecordFault logRecordFault(const uint8_t* bytes);  // kLogRecordSize bytes
// The fault in words: "a name longer than 8 characters".
const char* logRecordFaultText(LogRecordFault fault);
// The log-off stamp holds something: the entry's log-off was begun.
bool hasLogOffStamp(const LogRecord& record);

}  // namespace records
