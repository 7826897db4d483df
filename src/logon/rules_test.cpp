/*
 * Checks the log-on rules through tables of inputs and expected results, without a screen or a log
 * file. The password tests build their fields with fieldFor, which scrambles under the key in
 * force at that moment. Their fixture therefore fixes the key setting first, and a test that wants
 * another key sets it in an inner scope.
 */
#include <gtest/gtest.h>

#include <string>

#include "logon/flow_internal.h"
#include "platform/test_directory.h"
#include "records/scramble.h"

namespace logon {
namespace {

TEST(ConfigFileName, CommandLineAndSwitchRules) {
  struct Case {
    std::vector<std::string> arguments;
    const char* expected;
  };
  // An empty argument list takes the suite's own file name, and arguments after the first are
  // ignored.
  const Case cases[] = {
      {{}, "logs.cnf"},
      {{"LAB"}, "LAB.cnf"},
      {{"lab.cnf"}, "lab.cnf"},
      // The test is case-sensitive: capitals get the extension once more.
      {{"C:\\X\\LAB.CNF"}, "C:\\X\\LAB.CNF.cnf"},
      {{"my.cnf.old", "ignored"}, "my.cnf.old"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(configFileNameFromArguments(c.arguments), c.expected)
        << (c.arguments.empty() ? "(none)" : c.arguments[0]);
  }
  // The extension is added in the spelling the caller gives, but the search is for small letters
  // only. In the long case 77 + 4 = 81 characters are cut to 79, which leaves ".C".
  EXPECT_EQ(withConfigExtension("LAB", ".CNF"), "LAB.CNF");
  EXPECT_EQ(withConfigExtension("lab.cnf", ".CNF"), "lab.cnf");
  // configFileName holds at most 79 characters.
  EXPECT_EQ(withConfigExtension(std::string(77, 'A'), ".CNF"), std::string(77, 'A') + ".C");
}

TEST(LastLogOnText, HourPaddedMinuteAndSecondWithZero) {
  struct Case {
    int day, month, year, hour, minute, second;
    const char* expected;
  };
  // Day and year are written without padding, while hour, minute and second take two digits;
  // midnight shows that zeros are kept.
  const Case cases[] = {
      {5, 3, 1990, 9, 7, 3, "Last: Mar 5, 1990 AT 09:07:03"},
      {28, 12, 1989, 14, 5, 9, "Last: Dec 28, 1989 AT 14:05:09"},
      {1, 1, 1991, 0, 0, 0, "Last: Jan 1, 1991 AT 00:00:00"},
  };
  for (const Case& c : cases) {
    // Only the log-on stamp is filled in, since lastLogOnText reads nothing else of the record.
    records::LogRecord r;
    r.logOn.day = c.day;
    r.logOn.month = c.month;
    r.logOn.year = c.year;
    r.logOn.hour = c.hour;
    r.logOn.minute = c.minute;
    r.logOn.second = c.second;
    EXPECT_EQ(lastLogOnText(r), c.expected);
  }
}

TEST(DesktopBatchText, SliceByPositionWithLineEnds) {
  // Position 0 belongs to no use. Use 1 has the 39 characters at 1 to 39, and the later uses have
  // 40 each: use 2 starts at 40, and use 6 ends at 239.
  std::string commands(240, ' ');
  commands[0] = 'Y';
  commands.replace(1, 5, "DIR|X");
  commands.replace(40, 18, "CD \\GAMES|GAMEMENU");
  commands[239] = '|';
  // The length byte is not consulted.
  records::CountedString<240> field = records::CountedString<240>::of(commands);
  field.length = 1;

  // The blanks that fill a slice are kept: "DIR|X" is 5 characters, so 34 of the 39 remain.
  EXPECT_EQ(desktopBatchText(field, 1), "DIR\r\nX" + std::string(34, ' '));
  const std::string use2 = desktopBatchText(field, 2);
  EXPECT_EQ(use2, "CD \\GAMES\r\nGAMEMENU" + std::string(22, ' '));
  EXPECT_EQ(desktopBatchText(field, 6), std::string(39, ' ') + "\r\n");
  // Uses past the sixth have no slice in the 240 characters and give the single blank.
  EXPECT_EQ(desktopBatchText(field, 7), " ");
  EXPECT_EQ(desktopBatchText(field, 8), " ");
}

// Lays the field out as passwordMatches reads it: one leading character, then the 8 scrambled
// ones. The length can be set apart from the contents, to test a short field.
records::CountedString<9> fieldFor(const std::string& password, uint8_t length = 9) {
  const std::array<uint8_t, 8> stored = records::scramblePassword(password);
  records::CountedString<9> field;
  field.length = length;
  field.chars[0] = 'Y';
  std::copy(stored.begin(), stored.end(), field.chars.begin() + 1);
  return field;
}

// The fields are scrambled under the built-in key, whatever the caller's
// setting, unless a test sets its own.
class PasswordMatches : public ::testing::Test {
 protected:
  platform::test_directory::ScopedSetting key_{"TALLIX_SCRAMBLE_KEY", nullptr};
};

TEST_F(PasswordMatches, BlanksPadAndEverythingElseCounts) {
  struct Case {
    const char* typed;
    const char* password;
    uint8_t fieldLength;
    bool matches;
  };
  constexpr Case cases[] = {
      {"abc", "abc", 9, true},
      {"abc ", "abc", 9, true},
      {"abc     ", "abc", 9, true},
      {"ABC", "abc", 9, false},
      {"ab", "abc", 9, false},
      {"abcd", "abc", 9, false},
      {"", "abc", 9, false},
      // A field shorter than 9 never matches: the stored form is then
      // shorter than the computed one.
      {"abc", "abc", 8, false},
      // Eight blanks, the answer to an extended key, open only a blank
      // password.
      {"        ", "", 9, true},
      {"        ", "abc", 9, false},
  };
  for (const Case& c : cases) {
    // The quotes make trailing blanks visible in a failure message.
    SCOPED_TRACE(std::string("typed \"") + c.typed + "\", password \"" + c.password + "\"");
    EXPECT_EQ(passwordMatches(c.typed, fieldFor(c.password, c.fieldLength)), c.matches);
  }
}

TEST_F(PasswordMatches, KeyFromTheSetting) {
  // Scrambled before the inner setting exists, so this field stays tied to the built-in key.
  const records::CountedString<9> withBuiltInKey = fieldFor("secret");
  {
    const platform::test_directory::ScopedSetting key("TALLIX_SCRAMBLE_KEY", "ZYXWVUTS");
    EXPECT_FALSE(passwordMatches("secret", withBuiltInKey));
    EXPECT_TRUE(passwordMatches("secret", fieldFor("secret")));
  }
  // The inner setting ended with its block, so the first field matches again.
  EXPECT_TRUE(passwordMatches("secret", withBuiltInKey));
}

}  // namespace
}  // namespace logon
