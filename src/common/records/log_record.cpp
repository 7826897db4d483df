/*
 * Converts a log record to and from its 73 stored bytes: three counted strings and two seven-byte
 * stamps at fixed offsets. Encoder and decoder each spell out these offsets, so a change must be
 * made in both, and records already on disk would then be misread.
 */
#include "common/records/log_record.h"

namespace records {

namespace {

void putStamp(uint8_t* out, uint8_t day, uint8_t month, uint16_t year, uint8_t hour,
              uint8_t minute, uint8_t second) {
  out[0] = day;
  out[1] = month;
  putU16(out + 2, year);
  out[4] = hour;
  out[5] = minute;
  out[6] = second;
}

}  // namespace

LogRecordBytes encodeLogRecord(const LogRecord& r) {
  LogRecordBytes b{};
  encodeCounted(b.data() + 0, r.name);
  putStamp(b.data() + 9, r.logOnDay, r.logOnMonth, r.logOnYear, r.logOnHour, r.logOnMinute,
           r.logOnSecond);
  putStamp(b.data() + 16, r.logOffDay, r.logOffMonth, r.logOffYear, r.logOffHour,
           r.logOffMinute, r.logOffSecond);
  // A counted string takes a length byte plus its capacity, so use fills bytes 23 to 31 and
  // comment starts at 32.
  encodeCounted(b.data() + 23, r.use);
  encodeCounted(b.data() + 32, r.comment);
  return b;
}

LogRecord decodeLogRecord(const uint8_t* b) {
  LogRecord r;
  r.name = decodeCounted<8>(b + 0);
  r.logOnDay = b[9];
  r.logOnMonth = b[10];
  r.logOnYear = getU16(b + 11);
  r.logOnHour = b[13];
  r.logOnMinute = b[14];
  r.logOnSecond = b[15];
  r.logOffDay = b[16];
  r.logOffMonth = b[17];
  r.logOffYear = getU16(b + 18);
  r.logOffHour = b[20];
  r.logOffMinute = b[21];
  r.logOffSecond = b[22];
  r.use = decodeCounted<8>(b + 23);
  r.comment = decodeCounted<40>(b + 32);
  return r;
}

// The log-off stamp is left out, so an entry already in the permanent log is recognised even when
// a later attempt carries another log-off time.
bool sameEntry(const LogRecord& a, const LogRecord& b) {
  return a.name.sameText(b.name) && a.use.sameText(b.use) && a.comment.sameText(b.comment) &&
         a.logOnDay == b.logOnDay && a.logOnMonth == b.logOnMonth &&
         a.logOnYear == b.logOnYear && a.logOnHour == b.logOnHour &&
         a.logOnMinute == b.logOnMinute && a.logOnSecond == b.logOnSecond;
}

}  // namespace records
