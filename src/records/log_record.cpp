#include "records/log_record.h"

#include <algorithm>

#include "platform/calendar.h"

namespace records {

namespace {

void putStamp(uint8_t* out, const platform::Stamp& s) {
  out[0] = static_cast<uint8_t>(s.day);
  out[1] = static_cast<uint8_t>(s.month);
  putU16(out + 2, static_cast<uint16_t>(s.year));
  out[4] = static_cast<uint8_t>(s.hour);
  out[5] = static_cast<uint8_t>(s.minute);
  out[6] = static_cast<uint8_t>(s.second);
}

}  // namespace

LogRecordBytes encodeLogRecord(const LogRecord& r) {
  LogRecordBytes b{};
  encodeCounted(b.data() + 0, r.name);
  putStamp(b.data() + 9, r.logOn);
  putStamp(b.data() + 16, r.logOff);
  encodeCounted(b.data() + 23, r.use);
  encodeCounted(b.data() + 32, r.comment);
  return b;
}

LogRecord decodeLogRecord(const uint8_t* b) {
  LogRecord r;
  r.name = decodeCounted<8>(b + 0);
  r.logOn = decodeStamp(b + 9);
  r.logOff = decodeStamp(b + 16);
  r.use = decodeCounted<8>(b + 23);
  r.comment = decodeCounted<40>(b + 32);
  return r;
}

namespace {

// The stamp at offset 9 (log-on) or 16 (log-off) of the bytes.
bool realDate(const uint8_t* stamp) {
  return platform::realDate(getU16(stamp + 2), stamp[1], stamp[0]);
}
bool realTime(const uint8_t* stamp) {
  return platform::realTime(stamp[4], stamp[5], stamp[6]);
}

}  // namespace

LogRecordFault logRecordFault(const uint8_t* b) {
  if (b[0] > 8) return LogRecordFault::nameLength;
  if (b[23] > 8) return LogRecordFault::useLength;
  if (b[32] > 40) return LogRecordFault::commentLength;
  if (!realDate(b + 9)) return LogRecordFault::logOnDate;
  if (!realTime(b + 9)) return LogRecordFault::logOnTime;
  const bool logOffZero = std::all_of(b + 16, b + 23, [](uint8_t v) { return v == 0; });
  if (logOffZero) return LogRecordFault::none;
  if (!realDate(b + 16)) return LogRecordFault::logOffDate;
  if (!realTime(b + 16)) return LogRecordFault::logOffTime;
  return LogRecordFault::none;
}

const char* logRecordFaultText(LogRecordFault fault) {
  switch (fault) {
    case LogRecordFault::none:
      return "no fault";
    case LogRecordFault::nameLength:
      return "a name longer than 8 characters";
    case LogRecordFault::useLength:
      return "a use longer than 8 characters";
    case LogRecordFault::commentLength:
      return "a comment longer than 40 characters";
    case LogRecordFault::logOnDate:
      return "a log-on date that does not exist";
    case LogRecordFault::logOnTime:
      return "a log-on time that does not exist";
    case LogRecordFault::logOffDate:
      return "a log-off date that does not exist";
    case LogRecordFault::logOffTime:
      return "a log-off time that does not exist";
  }
  return "a fault";
}

bool hasLogOffStamp(const LogRecord& r) {
  return r.logOff != platform::Stamp{};
}

}  // namespace records
