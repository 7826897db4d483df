#include "logs/group_name.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace logs {
namespace {

// Latin-1 and Greek letters lie 0x20 above their capitals, as ASCII does.
bool lowerWithCapitalBelow(char32_t u) {
  return (u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7) ||
         (u >= 0x3B1 && u <= 0x3C9 && u != 0x3C2);
}

TEST(GroupNameTest, EveryLetterWithBothCasesInTheCodePageIsUpperCased) {
  int changed = 0;
  for (int c = 0; c < 256; ++c) {
    const auto byte = static_cast<uint8_t>(c);
    const char32_t u = platform::cp437ToUnicode(byte);
    int expected = c;
    if (lowerWithCapitalBelow(u)) {
      const int capital = platform::unicodeToCp437(u - 0x20);
      if (capital >= 0) expected = capital;
    }
    EXPECT_EQ(upperCp437(byte), expected) << "byte " << c;
    if (expected != c) ++changed;
  }
  EXPECT_EQ(changed, 26 + 10);  // a-z, 8 accented letters, sigma and phi
}

TEST(GroupNameTest, PaddingGoesAndAccentedNamesMeet) {
  // josé, JOSÉ; Müller; café with its padding; â has no capital in the code page.
  EXPECT_EQ(groupName("jos\x82    "), "JOS\x90");
  EXPECT_EQ(groupName("JOS\x90"), "JOS\x90");
  EXPECT_EQ(groupName("m\x81ller"), "M\x9ALLER");
  EXPECT_EQ(groupName("caf\x82  "), "CAF\x90");
  EXPECT_EQ(groupName("p\x83te"), "P\x83TE");
  EXPECT_EQ(groupName("  "), "");
  EXPECT_EQ(groupName(" ann b "), " ANN B");
}

}  // namespace
}  // namespace logs
