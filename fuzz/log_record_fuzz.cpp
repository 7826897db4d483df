// LogRecord decoding, as LOG-IN, LOG-OFF and TALLYSUM read LOGS.TMP and
// LOGS.PRM: the input is a log of records, any tail that is no whole record
// ignored.
#include <cstdint>
#include <cstring>
#include <string>

#include "common/elapsed.h"
#include "common/records/log_record.h"
#include "fuzz_check.h"
#include "logon/flow_internal.h"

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

void checkRecord(const uint8_t* bytes) {
  const records::LogRecord r = records::decodeLogRecord(bytes);
  const records::LogRecordBytes encoded = records::encodeLogRecord(r);
  FUZZ_CHECK(encoded == asWritten(bytes));
  const records::LogRecord again = records::decodeLogRecord(encoded.data());
  FUZZ_CHECK(records::encodeLogRecord(again) == encoded);

  // A record the check passes has lengths within the capacities; a fault
  // always has words to tell it.
  const records::LogRecordFault fault = records::logRecordFault(bytes);
  FUZZ_CHECK(fault != records::LogRecordFault::none ||
             (bytes[0] <= 8 && bytes[23] <= 8 && bytes[32] <= 40));
  FUZZ_CHECK(records::logRecordFaultText(fault) != nullptr);
  FUZZ_CHECK(r.name.str().size() <= 8 && r.use.str().size() <= 8 && r.comment.str().size() <= 40);

  // Any two 16-bit years lie less than 65,536 years apart.
  const int64_t seconds = common::elapsedSecondsAtLogOff(r);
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
