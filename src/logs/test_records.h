// Records for the tests of the totals engine: built field by field and laid
// out as a log.
#pragma once
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "logs/selection.h"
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

inline constexpr char kRandomAlphabet[] = "abAB jJoO\x84\x8e";

inline std::string randomText(std::mt19937& random, size_t most) {
  std::string t(random() % (most + 1), ' ');
  for (char& c : t) c = kRandomAlphabet[random() % (sizeof kRandomAlphabet - 1)];
  return t;
}

// The year 2026 and search words of the same letters as randomRecords'.
inline Selection randomSelection(std::mt19937& random, int option) {
  Selection s = defaultSelection(2026);
  s.searchOption = static_cast<int16_t>(option);
  const int names = static_cast<int>(random() % 4), uses = static_cast<int>(random() % 4);
  for (int i = 0; i < names; ++i) s.searchNames[static_cast<size_t>(i)] = randomText(random, 9);
  for (int i = 0; i < uses; ++i) s.searchUses[static_cast<size_t>(i)] = randomText(random, 9);
  if (random() % 2) s.searchComment = randomText(random, 4);
  return s;
}

// Records of random bytes, the test of many scan tests: fields of lower
// case, bytes above 127, short lengths and lengths above the capacity;
// stamps mostly real and on one day, some over days, some no date (day 31
// of any month, month 13, hour 24, second 60).
inline std::vector<records::LogRecordBytes> randomRecords(std::mt19937& random, int count) {
  const char* const kAlphabet = kRandomAlphabet;
  constexpr size_t kLetters = sizeof kRandomAlphabet - 1;
  std::vector<records::LogRecordBytes> all;
  for (int i = 0; i < count; ++i) {
    records::LogRecordBytes b{};
    for (uint8_t& x : b) x = static_cast<uint8_t>(kAlphabet[random() % kLetters]);
    b[0] = static_cast<uint8_t>(random() % 11);  // 9 and 10 count as 8
    b[23] = static_cast<uint8_t>(random() % 11);
    b[32] = static_cast<uint8_t>(random() % 45);
    const int day = 1 + static_cast<int>(random() % 31),
              month = 1 + static_cast<int>(random() % 13);
    const uint8_t on[7] = {static_cast<uint8_t>(day),
                           static_cast<uint8_t>(month),
                           0xEA,
                           0x07,
                           static_cast<uint8_t>(random() % 25),
                           static_cast<uint8_t>(random() % 60),
                           static_cast<uint8_t>(random() % 61)};
    std::copy(on, on + 7, b.begin() + 9);
    std::copy(on, on + 7, b.begin() + 16);
    if (random() % 4 == 0) b[16] = static_cast<uint8_t>(1 + random() % 31);
    b[20] = static_cast<uint8_t>(random() % 24);
    all.push_back(b);
  }
  return all;
}

inline std::vector<uint8_t> logOf(const std::vector<records::LogRecordBytes>& all) {
  std::vector<uint8_t> out;
  for (const records::LogRecordBytes& b : all) out.insert(out.end(), b.begin(), b.end());
  return out;
}

}  // namespace logs::test_records
