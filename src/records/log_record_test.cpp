#include "records/log_record.h"

#include <gtest/gtest.h>

#include <string>

namespace records {
namespace {

LogRecord tomPlayingGames() {
  LogRecord r;
  r.name = CountedString<8>::of("Tom     ");
  r.logOn.day = 5;
  r.logOn.month = 3;
  r.logOn.year = 1990;
  r.logOn.hour = 9;
  r.logOn.minute = 7;
  r.logOn.second = 3;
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
  expected[11] = 0xC6;
  expected[12] = 0x07;
  expected[13] = 9;
  expected[14] = 7;
  expected[15] = 3;
  expected[23] = 8;
  std::copy(use.begin(), use.end(), expected.begin() + 24);
  expected[32] = 4;
  std::copy(comment.begin(), comment.end(), expected.begin() + 33);
  ASSERT_EQ(b.size(), 73u);
  for (size_t i = 0; i < b.size(); ++i) EXPECT_EQ(b[i], expected[i]) << "byte " << i;
}

TEST(LogRecord, LogOffStampFieldsByOffset) {
  LogRecord r = tomPlayingGames();
  r.logOff.day = 31;
  r.logOff.month = 12;
  r.logOff.year = 2099;  // 0x0833
  r.logOff.hour = 23;
  r.logOff.minute = 59;
  r.logOff.second = 58;
  LogRecordBytes b = encodeLogRecord(r);
  const uint8_t stamp[7] = {31, 12, 0x33, 0x08, 23, 59, 58};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(b[16 + i], stamp[i]) << "byte " << 16 + i;
}

TEST(LogRecord, RoundTrips) {
  LogRecord r = tomPlayingGames();
  r.comment = CountedString<40>::of(std::string(40, 'c'));
  r.logOff.day = 6;
  r.logOff.month = 3;
  r.logOff.year = 1990;
  r.logOff.hour = 0;
  r.logOff.minute = 1;
  r.logOff.second = 59;
  LogRecordBytes b = encodeLogRecord(r);
  LogRecord back = decodeLogRecord(b.data());
  EXPECT_EQ(encodeLogRecord(back), encodeLogRecord(r));
  EXPECT_EQ(back.logOff.day, 6);
  EXPECT_EQ(back.logOff.year, 1990);
  EXPECT_EQ(back.logOff.second, 59);
  EXPECT_EQ(encodeLogRecord(back), b);
}

TEST(LogRecord, DecodeOfForeignBytesThenEncodeClearsOnlyMeaninglessBytes) {
  LogRecordBytes raw;
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(0x80 + i);
  raw[0] = 2;    // name "\x81\x82", rest meaningless
  raw[23] = 8;   // use full
  raw[32] = 40;  // comment full
  LogRecord r = decodeLogRecord(raw.data());
  EXPECT_EQ(r.name.chars[7], raw[8]) << "decode keeps every character byte";
  LogRecordBytes out = encodeLogRecord(r);
  for (size_t i = 0; i < raw.size(); ++i) {
    uint8_t want = (i >= 3 && i <= 8) ? 0 : raw[i];
    EXPECT_EQ(out[i], want) << "byte " << i;
  }
}

TEST(LogRecord, FaultsOfBytesNoProgramOfTheSuiteWrites) {
  LogRecord closed = tomPlayingGames();
  closed.logOff.day = 5;
  closed.logOff.month = 3;
  closed.logOff.year = 1990;
  closed.logOff.hour = 10;
  struct Case {
    const char* what;
    size_t offset;  // the byte changed, or 73 for none
    uint8_t value;
    bool open;  // changed in the open entry rather than the closed one
    LogRecordFault fault;
  };
  using F = LogRecordFault;
  constexpr Case kCases[] = {
      {"open entry", 73, 0, true, F::none},
      {"closed entry", 73, 0, false, F::none},
      {"name of 8", 0, 8, true, F::none},
      {"name of 9", 0, 9, true, F::nameLength},
      {"name of 255", 0, 255, false, F::nameLength},
      {"use of 9", 23, 9, true, F::useLength},
      {"comment of 40", 32, 40, true, F::none},
      {"comment of 41", 32, 41, true, F::commentLength},
      {"log-on month 0", 10, 0, true, F::logOnDate},
      {"log-on month 13", 10, 13, true, F::logOnDate},
      {"log-on month 12", 10, 12, true, F::none},
      {"log-on day 0", 9, 0, true, F::logOnDate},
      {"31 March", 9, 31, true, F::none},
      {"32 March", 9, 32, true, F::logOnDate},
      {"log-on hour 24", 13, 24, true, F::logOnTime},
      {"log-on hour 23", 13, 23, true, F::none},
      {"log-on minute 60", 14, 60, true, F::logOnTime},
      {"log-on second 60", 15, 60, true, F::logOnTime},
      // Any log-off field set begins a stamp, which must then be whole.
      {"only a log-off second", 22, 1, true, F::logOffDate},
      {"only a log-off hour", 20, 1, true, F::logOffDate},
      {"log-off month 13", 17, 13, false, F::logOffDate},
      {"log-off day 31 of March", 16, 31, false, F::none},
      {"log-off day 0", 16, 0, false, F::logOffDate},
      {"log-off hour 24", 20, 24, false, F::logOffTime},
      {"log-off minute 60", 21, 60, false, F::logOffTime},
      {"log-off second 99", 22, 99, false, F::logOffTime},
      // Recorded as the clock gave it: the log-off may be before the log-on.
      {"log-off hour 0, before the log-on", 20, 0, false, F::none},
      {"log-off a year earlier", 18, 0xC5, false, F::none},
  };
  for (const Case& c : kCases) {
    LogRecordBytes b = encodeLogRecord(c.open ? tomPlayingGames() : closed);
    if (c.offset < b.size()) b[c.offset] = c.value;
    EXPECT_EQ(logRecordFault(b.data()), c.fault) << c.what;
  }

  // February by the leap-year rule of the record's own year.
  struct Day {
    int day, year;
    bool real;
  };
  constexpr Day kFebruary[] = {{28, 1990, true},  {29, 1990, false}, {29, 1992, true},
                               {29, 1900, false}, {29, 2000, true},  {30, 2000, false}};
  for (const Day& d : kFebruary) {
    LogRecord r = closed;
    r.logOn.day = r.logOff.day = d.day;
    r.logOn.month = r.logOff.month = 2;
    r.logOn.year = r.logOff.year = d.year;
    EXPECT_EQ(logRecordFault(encodeLogRecord(r).data()), d.real ? F::none : F::logOnDate)
        << d.day << " February " << d.year;
    r.logOn.day = 1;
    EXPECT_EQ(logRecordFault(encodeLogRecord(r).data()), d.real ? F::none : F::logOffDate)
        << "log-off " << d.day << " February " << d.year;
  }
}

TEST(LogRecord, ALogOffStampIsAnyLogOffFieldSet) {
  LogRecord r = tomPlayingGames();
  EXPECT_FALSE(hasLogOffStamp(r));
  int platform::Stamp::*fields[] = {&platform::Stamp::day, &platform::Stamp::month,
                                    &platform::Stamp::hour, &platform::Stamp::minute,
                                    &platform::Stamp::second};
  for (int platform::Stamp::*f : fields) {
    LogRecord s = r;
    s.logOff.*f = 1;
    EXPECT_TRUE(hasLogOffStamp(s));
  }
  r.logOff.year = 1;
  EXPECT_TRUE(hasLogOffStamp(r));
}

}  // namespace
}  // namespace records
