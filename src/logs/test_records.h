// Records for the tests of the totals engine: built field by field and laid
// out as a log.
#pragma once
#include <string>
#include <vector>

#include "records/counted_string.h"
#include "records/log_record.h"

namespace logs::test_records {

struct Entry {
  std::string name, use, comment;
  int onDay, onMonth, onYear, onHour, onMinute, onSecond;
  int offDay, offMonth, offYear, offHour, offMinute, offSecond;
};

inline records::LogRecord recordOf(const Entry& e) {
  records::LogRecord r;
  r.name.assign(records::padTo(e.name, 8));
  r.use.assign(records::padTo(e.use, 8));
  r.comment.assign(e.comment);
  r.logOn = {e.onYear, e.onMonth, e.onDay, e.onHour, e.onMinute, e.onSecond};
  r.logOff = {e.offYear, e.offMonth, e.offDay, e.offHour, e.offMinute, e.offSecond};
  return r;
}

inline std::vector<uint8_t> bytesOf(const records::LogRecord& r) {
  const records::LogRecordBytes b = records::encodeLogRecord(r);
  return {b.begin(), b.end()};
}

inline std::vector<uint8_t> logOf(const std::vector<Entry>& entries) {
  std::vector<uint8_t> out;
  for (const Entry& e : entries) {
    const std::vector<uint8_t> b = bytesOf(recordOf(e));
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

}  // namespace logs::test_records
