/*
 * Checks the number reader against a table of texts and ranges, then the trimming and path
 * functions on fixed examples. One loop runs the whole table, so a new case needs only a row.
 */
#include "platform/text_parts.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(ParseDecimal, DigitsWithinTheRangeAndNothingElse) {
  struct Case {
    const char* text;
    long long least, most;
    std::optional<long long> value;
  };
  // The rows on either side of a bound try the overflow test: with most 255, the digits 25 are
  // held as -25, a following 5 reaches -255 and passes, and a 6 is refused before the
  // multiplication.
  const Case cases[] = {
      {"0", 0, 9, 0},
      {"13", 0, 13, 13},
      {"14", 0, 13, std::nullopt},
      {"007", 0, 13, 7},
      {"", 0, 9, std::nullopt},
      {" 5", 0, 9, std::nullopt},
      {"5 ", 0, 9, std::nullopt},
      {"+5", 0, 9, std::nullopt},
      {"5x", 0, 9, std::nullopt},
      {"-1", 0, 9, std::nullopt},  // no sign where none may be below 0
      {"-1", -1, 9, -1},
      {"-", -1, 9, std::nullopt},
      {"--1", -5, 9, std::nullopt},
      {"-2", -1, 9, std::nullopt},
      {"9223372036854775807", 0, LLONG_MAX, LLONG_MAX},
      {"9223372036854775808", 0, LLONG_MAX, std::nullopt},
      {"-9223372036854775808", LLONG_MIN, 0, LLONG_MIN},
      {"-9223372036854775809", LLONG_MIN, 0, std::nullopt},
      {"99999999999999999999999", 0, LLONG_MAX, std::nullopt},
      {"256", 0, 255, std::nullopt},
      {"255", 0, 255, 255},
  };
  for (const Case& c : cases) {
    // Names the row's text in a failure, which the line number alone would not tell.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseDecimal(c.text, c.least, c.most), c.value);
  }
}

TEST(TextParts, TrimsAndBaseNames) {
  EXPECT_EQ(trimmed(" \t C:\\LOGS \r\n"), "C:\\LOGS");
  EXPECT_EQ(trimmed("   "), "");
  EXPECT_EQ(withoutTrailingBlanks(" SMITH   "), " SMITH");
  EXPECT_EQ(baseName("/srv/pc/LOGS.PRM"), "LOGS.PRM");
  EXPECT_EQ(baseName("LOGS.PRM"), "LOGS.PRM");
  // Nothing follows the last slash, so the name is empty.
  EXPECT_EQ(baseName("/srv/pc/"), "");
  EXPECT_EQ(directoryName("/srv/pc/LOGS.PRM"), "/srv/pc");
  EXPECT_EQ(directoryName("/LOGS.PRM"), "/");
  EXPECT_EQ(directoryName("LOGS.PRM"), ".");
}

}  // namespace
}  // namespace platform
