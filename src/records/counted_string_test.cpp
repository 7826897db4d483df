#include "records/counted_string.h"

#include <gtest/gtest.h>

namespace records {
namespace {

TEST(CountedString, AssignCutsToCapacityAndClearsTheRest) {
  CountedString<8> s = CountedString<8>::of("ABCDEFGHIJ");
  EXPECT_EQ(s.length, 8);
  EXPECT_EQ(s.str(), "ABCDEFGH");
  s.assign("xy");
  EXPECT_EQ(s.length, 2);
  EXPECT_EQ(s.str(), "xy");
  EXPECT_EQ(s.chars[2], 0) << "old characters must not survive a shorter value";
}

TEST(CountedString, EncodeWritesZerosPastTheLength) {
  CountedString<8> s;
  s.chars = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  s.length = 3;
  uint8_t out[9];
  std::fill(std::begin(out), std::end(out), 0xEE);
  encodeCounted(out, s);
  const uint8_t expected[9] = {3, 'a', 'b', 'c', 0, 0, 0, 0, 0};
  EXPECT_TRUE(std::equal(std::begin(out), std::end(out), std::begin(expected)));
}

TEST(CountedString, OversizedLengthByteNeverReadsPastTheCapacity) {
  // A damaged file may hold any length byte; it is kept, the text is cut.
  uint8_t in[10] = {200, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x55};
  CountedString<8> s = decodeCounted<8>(in);
  EXPECT_EQ(s.length, 200);
  EXPECT_EQ(s.str(), "abcdefgh");
  uint8_t out[10];
  out[9] = 0x77;
  encodeCounted(out, s);
  EXPECT_TRUE(std::equal(out, out + 9, in));
  EXPECT_EQ(out[9], 0x77) << "encode wrote past the field";
}

TEST(CountedString, DecodeKeepsBytesPastTheLength) {
  uint8_t in[6] = {1, 'a', 'z', 'y', 'x', 'w'};
  CountedString<5> s = decodeCounted<5>(in);
  EXPECT_EQ(s.str(), "a");
  EXPECT_EQ(s.chars[4], 'w');
  EXPECT_TRUE(s.sameText(CountedString<5>::of("a")));
  EXPECT_FALSE(s.sameText(CountedString<5>::of("az")));
}

TEST(CountedString, PadTo) {
  struct Case {
    const char* text;
    size_t width;
    const char* expected;
  };
  constexpr Case cases[] = {
      {"Tom", 8, "Tom     "},       {"", 8, "        "}, {"Teaching", 8, "Teaching"},
      {"Teachings", 8, "Teaching"}, {"a", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(padTo(c.text, c.width), c.expected) << c.text;
}

TEST(CountedString, U16IsLittleEndian) {
  uint8_t out[2];
  putU16(out, 1990);
  EXPECT_EQ(out[0], 0xC6);
  EXPECT_EQ(out[1], 0x07);
  EXPECT_EQ(getU16(out), 1990);
  putU16(out, 0xFFFF);
  EXPECT_EQ(getU16(out), 0xFFFF);
}

}  // namespace
}  // namespace records
