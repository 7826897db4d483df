/*
 * Pins the byte layout of a stored log record, its decoding, and the rule for when two records are
 * one entry. Expected bytes are written out by hand, so encoder and decoder cannot share a wrong
 * offset unnoticed. All but the foreign-bytes test start from one sample entry.
 */
#include "common/records/log_record.h"

#include <gtest/gtest.h>

#include <string>

namespace records {
namespace {

// Name and use are padded to eight characters, and the padding counts as text. The log-off fields
// keep their defaults, which the layout test expects to be stored as zeros.
LogRecord tomPlayingGames() {
  LogRecord r;
  r.name = CountedString<8>::of("Tom     ");
  r.logOnDay = 5;
  r.logOnMonth = 3;
  r.logOnYear = 1990;
  r.logOnHour = 9;
  r.logOnMinute = 7;
  r.logOnSecond = 3;
  r.use = CountedString<8>::of("Games   ");
  r.comment = CountedString<40>::of("test");
  return r;
}

TEST(LogRecord, OpenEntryLayoutToTheByte) {
  LogRecordBytes b = encodeLogRecord(tomPlayingGames());
  LogRecordBytes expected{};
  const std::string name = "Tom     ", use = "Games   ", comment = "test";
  expected[0] = 8;
  std::copy(name.begin(), name.end(), expected.begin() + 1);
  expected[9] = 5;
  expected[10] = 3;
  // 1990 is 0x07C6, stored low byte first.
  expected[11] = 0xC6;
  expected[12] = 0x07;
  expected[13] = 9;
  expected[14] = 7;
  expected[15] = 3;
  expected[23] = 8;
  std::copy(use.begin(), use.end(), expected.begin() + 24);
  expected[32] = 4;
  std::copy(comment.begin(), comment.end(), expected.begin() + 33);
  // Counted strings of 9, 9 and 41 bytes and two stamps of 7 make 73.
  ASSERT_EQ(b.size(), 73u);
  for (size_t i = 0; i < b.size(); ++i) EXPECT_EQ(b[i], expected[i]) << "byte " << i;
}

TEST(LogRecord, LogOffStampFieldsByOffset) {
  LogRecord r = tomPlayingGames();
  r.logOffDay = 31;
  r.logOffMonth = 12;
  r.logOffYear = 2099;  // 0x0833
  r.logOffHour = 23;
  r.logOffMinute = 59;
  r.logOffSecond = 58;
  LogRecordBytes b = encodeLogRecord(r);
  const uint8_t stamp[7] = {31, 12, 0x33, 0x08, 23, 59, 58};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(b[16 + i], stamp[i]) << "byte " << 16 + i;
}

TEST(LogRecord, RoundTrips) {
  LogRecord r = tomPlayingGames();
  // Forty characters fill the field, so a bound that is one short would lose the last one.
  r.comment = CountedString<40>::of(std::string(40, 'c'));
  r.logOffDay = 6;
  r.logOffMonth = 3;
  r.logOffYear = 1990;
  r.logOffHour = 0;
  r.logOffMinute = 1;
  r.logOffSecond = 59;
  LogRecordBytes b = encodeLogRecord(r);
  LogRecord back = decodeLogRecord(b.data());
  EXPECT_TRUE(sameEntry(back, r));
  EXPECT_EQ(back.logOffDay, 6);
  EXPECT_EQ(back.logOffYear, 1990);
  EXPECT_EQ(back.logOffSecond, 59);
  // sameEntry ignores the log-off stamp, so comparing the bytes also covers the log-off month,
  // hour and minute, which are not checked singly.
  EXPECT_EQ(encodeLogRecord(back), b);
}

TEST(LogRecord, DecodeOfForeignBytesThenEncodeClearsOnlyMeaninglessBytes) {
  LogRecordBytes raw;
  // The values run from 0x80 to 0xC8 without repeating, so a byte that comes back in another place
  // shows.
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(0x80 + i);
  raw[0] = 2;    // name "\x81\x82", rest meaningless
  raw[23] = 8;   // use full
  raw[32] = 40;  // comment full
  LogRecord r = decodeLogRecord(raw.data());
  EXPECT_EQ(r.name.chars[7], raw[8]) << "decode keeps every character byte";
  LogRecordBytes out = encodeLogRecord(r);
  for (size_t i = 0; i < raw.size(); ++i) {
    // With length 2 the name's text is bytes 1 and 2; bytes 3 to 8 must come back as zero.
    uint8_t want = (i >= 3 && i <= 8) ? 0 : raw[i];
    EXPECT_EQ(out[i], want) << "byte " << i;
  }
}

TEST(LogRecord, SameEntryIgnoresLogOffAndBytesPastTheLength) {
  LogRecord a = tomPlayingGames();
  LogRecord b = a;
  b.logOffDay = 9;
  b.comment.chars[30] = 'x';  // past the length: no meaning
  EXPECT_TRUE(sameEntry(a, b));
  struct Change {
    const char* what;
    void (*apply)(LogRecord&);
  };
  // Each change touches one compared field; the name and comment cases differ only in trailing
  // spaces, which count.
  const Change changes[] = {
      {"name", [](LogRecord& r) { r.name = CountedString<8>::of("Tom"); }},
      {"use", [](LogRecord& r) { r.use.chars[7] = 'X'; }},
      {"comment", [](LogRecord& r) { r.comment = CountedString<40>::of("test "); }},
      {"day", [](LogRecord& r) { r.logOnDay = 6; }},
      {"month", [](LogRecord& r) { r.logOnMonth = 4; }},
      {"year", [](LogRecord& r) { r.logOnYear = 1991; }},
      {"hour", [](LogRecord& r) { r.logOnHour = 10; }},
      {"minute", [](LogRecord& r) { r.logOnMinute = 8; }},
      {"second", [](LogRecord& r) { r.logOnSecond = 4; }},
  };
  for (const Change& c : changes) {
    LogRecord changed = a;
    c.apply(changed);
    EXPECT_FALSE(sameEntry(a, changed)) << c.what;
  }
}

}  // namespace
}  // namespace records
