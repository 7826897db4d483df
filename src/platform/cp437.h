// Code page 437, the PC's character set, to and from Unicode.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

char32_t cp437ToUnicode(uint8_t c);
int unicodeToCp437(char32_t u);  // -1 when code page 437 has no such character
char cp437ToAscii(uint8_t c);    // the nearest ASCII, for terminals without UTF-8
void appendUtf8(std::string& out, char32_t u);

}  // namespace platform
