#include "records/scramble.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>

namespace records {
namespace {

// Each test sets the key setting as it needs and gets the caller's back.
class ScrambleKey : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* v = std::getenv("TALLIX_SCRAMBLE_KEY")) saved_ = v;
    unsetenv("TALLIX_SCRAMBLE_KEY");
  }
  void TearDown() override {
    if (saved_) {
      setenv("TALLIX_SCRAMBLE_KEY", saved_->c_str(), 1);
    } else {
      unsetenv("TALLIX_SCRAMBLE_KEY");
    }
  }
  static std::string keyText() {
    std::array<uint8_t, 8> k = scrambleKey();
    return std::string(k.begin(), k.end());
  }
  std::optional<std::string> saved_;
};

TEST_F(ScrambleKey, DefaultIsPrintableAndNotAllLetters) {
  std::string key = keyText();
  bool allLetters = true;
  for (unsigned char c : key) {
    EXPECT_TRUE(c >= 0x21 && c <= 0x7E) << "key byte " << int(c);
    if (!std::isalpha(c)) allLetters = false;
  }
  EXPECT_FALSE(allLetters);
}

TEST_F(ScrambleKey, SettingIsCutOrPaddedToEight) {
  struct Case {
    const char* setting;
    const char* key;
  };
  constexpr Case cases[] = {
      {"ABCDEFGH", "ABCDEFGH"},
      {"ABCDEFGHIJK", "ABCDEFGH"},
      {"abc", "abc     "},
  };
  for (const Case& c : cases) {
    setenv("TALLIX_SCRAMBLE_KEY", c.setting, 1);
    EXPECT_EQ(keyText(), c.key) << c.setting;
  }
  unsetenv("TALLIX_SCRAMBLE_KEY");
  const std::string fallback = keyText();
  setenv("TALLIX_SCRAMBLE_KEY", "", 1);
  EXPECT_EQ(keyText(), fallback) << "an empty setting means the default key";
}

TEST_F(ScrambleKey, PasswordIsPaddedAndXoredWithTheKey) {
  setenv("TALLIX_SCRAMBLE_KEY", "\x01\x02\x04\x08\x10\x20\x40\x7f", 1);
  std::array<uint8_t, 8> stored = scramblePassword("abc");
  const uint8_t expected[8] = {'a' ^ 0x01, 'b' ^ 0x02, 'c' ^ 0x04, ' ' ^ 0x08,
                               ' ' ^ 0x10, ' ' ^ 0x20, ' ' ^ 0x40, ' ' ^ 0x7f};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(stored[i], expected[i]) << "character " << i + 1;
  EXPECT_EQ(scramblePassword("abc "), stored) << "typed blanks are the padding";
  EXPECT_EQ(scramblePassword("abcdefghXYZ"), scramblePassword("abcdefgh"));
}

// Every LOGS.CNF written without the setting holds this form: another
// built-in key would lock everyone out of those files.
TEST_F(ScrambleKey, BuiltInKeyKeepsTheStoredFormOfExistingFiles) {
  const std::array<uint8_t, 8> secret = {0x02, 0x52, 0x40, 0x24, 0x1D, 0x46, 0x01, 0x4D};
  EXPECT_EQ(scramblePassword("secret"), secret);
  setenv("TALLIX_SCRAMBLE_KEY", "", 1);
  EXPECT_EQ(scramblePassword("secret"), secret) << "an empty setting";
}

}  // namespace
}  // namespace records
