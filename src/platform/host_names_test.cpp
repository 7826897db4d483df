#include "platform/host_names.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// Under C and POSIX (the tests' locale) host names are UTF-8.
TEST(HostNames, TurnBetweenTheHostAndCodePage437BothWays) {
  resetHostEncodingForTests();
  struct Case {
    const char* host;
    const char* dos;
    const char* shown;
  };
  const Case kCases[] = {
      {"LOGS.PRM", "LOGS.PRM", "LOGS.PRM"},
      {"\xC3\x9C"
       "ber2",
       "\x9A"
       "ber2",
       "\x9A"
       "ber2"},                                             // Über2
      {"caf\xC3\xA9.prm", "caf\x82.prm", "caf\x82.prm"},    // café.prm
      {"\xC3\x96l", "\x99l", "\x99l"},                      // Öl
      {"caf\xE9.prm", "caf\x1A\xE9.prm", "caf?.prm"},       // Latin-1 é: no UTF-8
      {"\xE2\x82\xAC", "\x1A\xE2\x1A\x82\x1A\xAC", "???"},  // €: not in code page 437
      {"a\x1A"
       "b",
       "a\x1A\x1A"
       "b",
       "a?b"},                                 // the mark itself is kept
      {"\xC0\xAF", "\x1A\xC0\x1A\xAF", "??"},  // an overlong "/"
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(dosTextOfHostName(c.host), c.dos);
    EXPECT_EQ(hostNameOfDosText(c.dos), c.host);
    EXPECT_EQ(shownDosText(c.dos), c.shown);
  }
}

// The DOS upper case: the letters code page 437 has in both cases, and no
// kept host byte taken for a letter.
TEST(HostNames, UpperCaseForTheLettersWithBothCases) {
  EXPECT_EQ(dosUpperText("caf\x82 \x81\x87\x84\x86\x91\x94\xA4\xE5\xED"),
            "CAF\x90 \x9A\x80\x8E\x8F\x92\x99\xA5\xE4\xE8");
  // â, à, ß have no capital in code page 437: they stay.
  EXPECT_EQ(dosUpperText("\x83\x85\xE1"), "\x83\x85\xE1");
  // A kept host byte is no letter (0x81 is no ü there); a lone mark is text.
  EXPECT_EQ(dosUpperText(std::string("x\x1A\x81y")), std::string("X\x1A\x81Y"));
  EXPECT_EQ(dosUpperText(std::string("\x1Az")), std::string("\x1AZ"));
  EXPECT_EQ(hostNameOfDosText(std::string("\x1Az")), std::string("\x1Az"));
}

}  // namespace
}  // namespace platform
