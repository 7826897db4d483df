#include "platform/keys.h"

#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <string>
#include <vector>

namespace platform {
namespace {

using Bytes = std::vector<uint8_t>;

// What the PC's BIOS delivers for each key: a character code, or 0 and the
// key's scan code.
struct NamedCase {
  const char* name;
  Bytes bytes;
};
const NamedCase kNamedCases[] = {
    {"Enter", {13}},        {"Esc", {27}},          {"Tab", {9}},         {"BkSp", {8}},
    {"CtrlC", {3}},         {"Up", {0, 72}},        {"Down", {0, 80}},    {"Left", {0, 75}},
    {"Right", {0, 77}},     {"Home", {0, 71}},      {"End", {0, 79}},     {"PgUp", {0, 73}},
    {"PgDn", {0, 81}},      {"Ins", {0, 82}},       {"Del", {0, 83}},     {"ShiftTab", {0, 15}},
    {"F1", {0, 59}},        {"F2", {0, 60}},        {"F3", {0, 61}},      {"F4", {0, 62}},
    {"F5", {0, 63}},        {"F6", {0, 64}},        {"F7", {0, 65}},      {"F8", {0, 66}},
    {"F9", {0, 67}},        {"F10", {0, 68}},       {"AltF10", {0, 113}},
};

TEST(PcKeyByName, NamedKeys) {
  for (const NamedCase& c : kNamedCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pcKeyByName(c.name), c.bytes);
  }
}

// The letter keys' scan codes, row by row of the PC keyboard.
struct LetterScan {
  char letter;
  uint8_t scan;
};
constexpr LetterScan kLetterScans[] = {
    {'Q', 16}, {'W', 17}, {'E', 18}, {'R', 19}, {'T', 20}, {'Y', 21}, {'U', 22},
    {'I', 23}, {'O', 24}, {'P', 25},  //
    {'A', 30}, {'S', 31}, {'D', 32}, {'F', 33}, {'G', 34}, {'H', 35}, {'J', 36},
    {'K', 37}, {'L', 38},  //
    {'Z', 44}, {'X', 45}, {'C', 46}, {'V', 47}, {'B', 48}, {'N', 49}, {'M', 50},
};

TEST(AltScanCode, EveryLetterInBothCases) {
  static_assert(std::size(kLetterScans) == 26);
  for (const LetterScan& c : kLetterScans) {
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c.letter)));
    SCOPED_TRACE(std::string(1, c.letter));
    EXPECT_EQ(altScanCode(c.letter), c.scan);
    EXPECT_EQ(altScanCode(lower), c.scan);
    EXPECT_EQ(pcKeyByName(std::string("Alt") + c.letter), (Bytes{0, c.scan}));
  }
}

TEST(AltScanCode, NonLettersHaveNone) {
  constexpr char kNonLetters[] = {'0', '9', '@', '[', '`', '{', ' ', '\0', '\n', '\r', '-',
                                  '~', '\x7f', static_cast<char>(0x81), static_cast<char>(0xC4),
                                  static_cast<char>(0xFF)};
  for (char c : kNonLetters) {
    SCOPED_TRACE(testing::Message() << "code " << int{static_cast<unsigned char>(c)});
    EXPECT_EQ(altScanCode(c), 0);
  }
}

TEST(PcKeyByName, UnknownNamesGiveNothing) {
  const char* kUnknown[] = {"",     "enter", "ENTER", "F0",   "F11",  "F1 ",  " F1",
                            "Alt",  "Alt1",  "Alt@",  "AltLL", "AltF11", "Escape",
                            "Space", "x",    "{F10}"};
  for (const char* name : kUnknown) {
    SCOPED_TRACE(std::string("\"") + name + "\"");
    EXPECT_TRUE(pcKeyByName(name).empty());
  }
}

}  // namespace
}  // namespace platform
