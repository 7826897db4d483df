#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace platform {
namespace {

// The line-drawing block of code page 437, with the ASCII stand-in each piece
// gets on a terminal without UTF-8: lines keep their direction, every corner,
// tee and cross is '+'.
struct BoxCase {
  uint8_t byte;
  char32_t unicode;
  char ascii;
};
constexpr BoxCase kBoxCases[] = {
    // The frames' own characters, single and double line.
    {218, U'┌', '+'},
    {196, U'─', '-'},
    {191, U'┐', '+'},
    {179, U'│', '|'},
    {192, U'└', '+'},
    {217, U'┘', '+'},
    {201, U'╔', '+'},
    {205, U'═', '='},
    {187, U'╗', '+'},
    {186, U'║', '|'},
    {200, U'╚', '+'},
    {188, U'╝', '+'},
    // The rest of the block: tees, crosses and mixed single/double pieces.
    {180, U'┤', '+'},
    {181, U'╡', '+'},
    {182, U'╢', '+'},
    {183, U'╖', '+'},
    {184, U'╕', '+'},
    {185, U'╣', '+'},
    {189, U'╜', '+'},
    {190, U'╛', '+'},
    {193, U'┴', '+'},
    {194, U'┬', '+'},
    {195, U'├', '+'},
    {197, U'┼', '+'},
    {198, U'╞', '+'},
    {199, U'╟', '+'},
    {202, U'╩', '+'},
    {203, U'╦', '+'},
    {204, U'╠', '+'},
    {206, U'╬', '+'},
    {207, U'╧', '+'},
    {208, U'╨', '+'},
    {209, U'╤', '+'},
    {210, U'╥', '+'},
    {211, U'╙', '+'},
    {212, U'╘', '+'},
    {213, U'╒', '+'},
    {214, U'╓', '+'},
    {215, U'╫', '+'},
    {216, U'╪', '+'},
};

TEST(Cp437Test, BoxDrawingToUnicodeAndBack) {
  // Bytes 179 to 218, both ends counted, make 40 rows. The table is not in byte order, so a
  // dropped row would be hard to spot by eye.
  static_assert(std::size(kBoxCases) == 218 - 179 + 1);
  for (const BoxCase& c : kBoxCases) {
    // Widened to int, since a uint8_t would be printed as a character.
    SCOPED_TRACE(testing::Message() << "byte " << int{c.byte});
    EXPECT_EQ(cp437ToUnicode(c.byte), c.unicode);
    EXPECT_EQ(unicodeToCp437(c.unicode), c.byte);
    EXPECT_EQ(cp437ToAscii(c.byte), c.ascii);
  }
}

// Stops at 126: byte 127 is left out because U+007F has no byte in the code page, as the test of
// outside characters expects.
TEST(Cp437Test, PrintableAsciiIsItself) {
  for (int b = 32; b <= 126; ++b) {
    SCOPED_TRACE(testing::Message() << "byte " << b);
    EXPECT_EQ(cp437ToUnicode(static_cast<uint8_t>(b)), static_cast<char32_t>(b));
    EXPECT_EQ(unicodeToCp437(static_cast<char32_t>(b)), b);
    EXPECT_EQ(cp437ToAscii(static_cast<uint8_t>(b)), static_cast<char>(b));
  }
}

// Since each byte comes back as itself, no two bytes of the upper half can share a character.
TEST(Cp437Test, UpperHalfRoundTrips) {
  for (int b = 128; b <= 255; ++b) {
    SCOPED_TRACE(testing::Message() << "byte " << b);
    const char32_t u = cp437ToUnicode(static_cast<uint8_t>(b));
    EXPECT_GE(u, 0x80u);  // never confused with an ASCII character
    EXPECT_EQ(unicodeToCp437(u), b);
  }
  // The last byte is the no-break space, not an ordinary blank.
  EXPECT_EQ(cp437ToUnicode(0xFF), U'\u00A0');
  EXPECT_EQ(unicodeToCp437(U'\u00A0'), 0xFF);
  EXPECT_EQ(unicodeToCp437(U' '), 0x20);
}

TEST(Cp437Test, WellKnownCharacters) {
  struct Case {
    uint8_t byte;
    char32_t unicode;
    char ascii;  // 0: no letter to stand in for it
  };
  constexpr Case kCases[] = {
      {0x81, U'ü', 'u'}, {0x82, U'é', 'e'}, {0x80, U'Ç', 'C'}, {0x9B, U'¢', 0}, {0xE1, U'ß', 0},
      {0xA4, U'ñ', 'n'}, {0xB0, U'░', '#'}, {0xDB, U'█', '#'}, {0xE3, U'π', 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "byte " << int{c.byte});
    EXPECT_EQ(cp437ToUnicode(c.byte), c.unicode);
    EXPECT_EQ(unicodeToCp437(c.unicode), c.byte);
    if (c.ascii != 0) {
      EXPECT_EQ(cp437ToAscii(c.byte), c.ascii);
    }
  }
}

TEST(Cp437Test, CharactersOutsideTheCodePageHaveNoByte) {
  // Control characters count as outside, so U+0000 must give -1 and not byte 0. The last value is
  // one past the end of Unicode, which a character literal cannot express.
  constexpr char32_t kOutside[] = {
      U'€',      U'—',      U'¤',      U'Ā',          U'☃',     U'\u0000',
      U'\u0007', U'\u001F', U'\u007F', U'\U0001F600', 0x110000,
  };
  for (char32_t u : kOutside) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<uint32_t>(u));
    EXPECT_EQ(unicodeToCp437(u), -1);
  }
}

TEST(Cp437Test, AsciiStandInsArePrintable) {
  for (int b = 0; b <= 255; ++b) {
    SCOPED_TRACE(testing::Message() << "byte " << b);
    const char a = cp437ToAscii(static_cast<uint8_t>(b));
    // Where char is signed, a byte of 128 or more passed through unchanged would be negative and
    // fail here; where it is unsigned, it fails the upper limit.
    EXPECT_GE(a, ' ');
    EXPECT_LE(a, '~');
  }
}

TEST(Cp437Test, AppendUtf8WritesExactBytes) {
  struct Case {
    char32_t u;
    const char* bytes;
  };
  // The pairs 0x7F/0x80, 0x7FF/0x800 and 0xFFFF/0x10000 sit on either side of each change in
  // length. For é, 0xE9 splits into 00011 and 101001, giving C3 and A9.
  constexpr Case kCases[] = {
      {U'A', "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {U'é', "\xC3\xA9"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {U'─', "\xE2\x94\x80"},
      {U'\uFFFD', "\xEF\xBF\xBD"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {U'\U0001F600', "\xF0\x9F\x98\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<uint32_t>(c.u));
    std::string out = "x";  // appends, keeping what is there
    appendUtf8(out, c.u);
    EXPECT_EQ(out, std::string("x") + c.bytes);
  }
  // Tested apart from the table, whose C strings end at the first zero byte and would expect
  // nothing to be appended.
  std::string nul;
  appendUtf8(nul, 0);
  EXPECT_EQ(nul, std::string(1, '\0'));
}

}  // namespace
}  // namespace platform
