// Code page 437, the PC's character set, to and from Unicode.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

char32_t cp437ToUnicode(uint8_t c);
int unicodeToCp437(char32_t u);  // -1 when code page 437 has no such character
char cp437ToAscii(uint8_t c);    // the nearest ASCII, for terminals without UTF-8
void appendUtf8(std::string& out, char32_t u);
// The upper case of a byte: a-z, and the letters whose other case the code
// page also holds (ü Ü, é É, ä Ä, å Å, ç Ç, æ Æ, ö Ö, ñ Ñ, σ Σ, φ Φ).
uint8_t cp437Upper(uint8_t c);
// One UTF-8 character at the start of bytes: its length, 0 when it is cut
// off at the end, -1 when the bytes are no well-formed character (overlong
// forms and surrogates included).
int decodeUtf8(std::string_view bytes, char32_t& u);

}  // namespace platform
