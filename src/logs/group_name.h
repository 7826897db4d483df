// The spelling by which the bills group and match a name or a use: without
// its blank padding, and with every code page 437 letter that has both cases
// in upper case (josé, José and JOSÉ are one person). The search keeps its
// own a-to-z rule (scan.h).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace logs {

// The upper-case form of a code page 437 byte: a-z, and the accented and
// Greek letters whose other case the code page also holds (ü Ü, é É, ä Ä,
// å Å, ç Ç, æ Æ, ö Ö, ñ Ñ, σ Σ, φ Φ); every other byte as it is.
uint8_t upperCp437(uint8_t c);

// A name or use of the log as a group's name: the trailing blanks gone,
// upper-cased by upperCp437.
std::string groupName(std::string_view cp437);

}  // namespace logs
