/*
 * Checks how typed numbers are read and how dates are split and joined, on plain values and
 * without a screen.
 */
#include "tallysum/menu/editors.h"

#include <gtest/gtest.h>

namespace tallysum::menu {
namespace {

TEST(Editors, NumbersAreReadWhole) {
  struct Case {
    const char* text;
    std::optional<long long> value;
  };
  // Refused text gives 0 just as a typed 0 does; only a number too large to hold gives
  // std::nullopt. 65537 must come back whole, not wrapped to 1 as in 16 bits.
  const Case cases[] = {
      {"5", 5},
      {"05", 5},
      {"  13", 13},
      {"-1", -1},
      {"+7", 7},
      {"0", 0},
      {"x", 0},
      {"5x", 0},
      {"5 ", 0},
      {"", 0},
      {"-", 0},
      {"65537", 65537},
      {"99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(readWholeNumber(c.text), c.value) << "'" << c.text << "'";
}

TEST(Editors, DatesSplitAndJoinAsTheirDigits) {
  const DateParts p = splitDate(19800101);
  EXPECT_EQ(p.year, "1980");
  EXPECT_EQ(p.month, "01");
  EXPECT_EQ(p.day, "01");
  EXPECT_EQ(joinDate({"2026", "2", "31"}), 20260231);  // no calendar check
  EXPECT_EQ(joinDate({"2021", "12", "5"}), 20211205);
  EXPECT_EQ(joinDate(splitDate(20261231)), 20261231);
}

}  // namespace
}  // namespace tallysum::menu
