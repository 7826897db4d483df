// LogRecord decoding, as LOG-IN, LOG-OFF and TALLYSUM read LOGS.TMP and
// LOGS.PRM: the input is a log of records, any tail that is no whole record
// ignored.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "logon/flow_internal.h"
#include "logs/elapsed.h"
#include "platform/calendar.h"
#include "records/log_record.h"

namespace {

// The bytes as the suite writes them back: those of a counted string past
// its length are zeros.
records::LogRecordBytes asWritten(const uint8_t* bytes) {
  records::LogRecordBytes b;
  std::memcpy(b.data(), bytes, b.size());
  for (const auto& [offset, capacity] : {std::pair<size_t, size_t>{0, 8}, {23, 8}, {32, 40}}) {
    const size_t used = std::min<size_t>(b[offset], capacity);
    std::memset(b.data() + offset + 1 + used, 0, capacity - used);
  }
  return b;
}

bool stampByRule(const platform::Stamp& s) {
  return platform::realDate(s.year, s.month, s.day) && s.hour < 24 && s.minute < 60 &&
         s.second < 60;
}

void checkRecord(const uint8_t* bytes) {
  const records::LogRecord r = records::decodeLogRecord(bytes);
  const records::LogRecordBytes encoded = records::encodeLogRecord(r);
  FUZZ_CHECK(encoded == asWritten(bytes));
  FUZZ_CHECK(records::encodeLogRecord(records::decodeLogRecord(encoded.data())) == encoded);
  FUZZ_CHECK(r.name.str().size() <= 8 && r.use.str().size() <= 8 && r.comment.str().size() <= 40);

  // The validity check, against its rule written out: lengths within their
  // capacities, a real log-on stamp, a log-off stamp real or all zeros.
  const records::LogRecordFault fault = records::logRecordFault(bytes);
  const bool offStamped = records::hasLogOffStamp(r);
  FUZZ_CHECK(offStamped == std::any_of(bytes + 16, bytes + 23, [](uint8_t b) { return b != 0; }));
  const bool valid = r.name.length <= 8 && r.use.length <= 8 && r.comment.length <= 40 &&
                     stampByRule(r.logOn) && (!offStamped || stampByRule(r.logOff));
  FUZZ_CHECK((fault == records::LogRecordFault::none) == valid);
  const char* text = records::logRecordFaultText(fault);
  FUZZ_CHECK(text != nullptr && text[0] != '\0');
  // A valid record is one the suite writes back to the byte.
  if (valid) FUZZ_CHECK(records::logRecordFault(encoded.data()) == records::LogRecordFault::none);

  // Any two 16-bit years lie less than 65,536 years apart.
  const int64_t seconds = logs::elapsedSecondsAtLogOff(r);
  constexpr int64_t kBound = int64_t{65536 + 2} * 366 * 86400;
  FUZZ_CHECK(seconds > -kBound && seconds < kBound);

  // LOG-IN's line about the entry still open.
  const std::string last = logon::lastLogOnText(r);
  FUZZ_CHECK(last.rfind("Last: ", 0) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (size_t at = 0; at + records::kLogRecordSize <= size; at += records::kLogRecordSize)
    checkRecord(data + at);
  return 0;
}
