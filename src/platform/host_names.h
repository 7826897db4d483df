// Names on the host and the same names as the screen shows them and the
// keyboard types them. Host names are in the locale's encoding (UTF-8 under
// C and POSIX, whose own conversions refuse it); DOS text is code page 437.
// The path layer turns every name through these two, so that a name typed,
// given as an argument or found in a directory reaches the same file. A host
// byte that does not decode, or a character code page 437 lacks, is kept as
// it is (the pair kRawByte, byte) and shown as kStandIn, so that it goes back
// to the host unchanged.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr char kRawByte = '\x1A';  // a control byte no typed name holds
inline constexpr char kStandIn = '?';

// A host name (or path, or argument) as DOS text.
std::string dosTextOfHostName(std::string_view host);
// DOS text as a host name: the inverse of dosTextOfHostName.
std::string hostNameOfDosText(std::string_view dos);
// The DOS upper case: ASCII letters and the letters code page 437 has in
// both cases (é and É, ü and Ü, ...); a kept host byte stays as it is.
std::string dosUpperText(std::string_view dos);
// How DOS text is shown: a kept host byte as the stand-in.
std::string shownDosText(std::string_view dos);

// Whether text[at] starts a kept host byte: the mark and a byte that is
// not ASCII, or the mark itself (whatever else follows a lone mark is text).
inline bool keptByteAt(std::string_view text, size_t at) {
  return at + 1 < text.size() && text[at] == kRawByte &&
         (static_cast<unsigned char>(text[at + 1]) >= 0x80 || text[at + 1] == kRawByte);
}

// Text typed at a terminal comes in the same encoding, a piece at a time:
// whether it is UTF-8, and one character of the locale's own encoding at
// the start of bytes (its length, 0 when it is cut off at the end, -1 when
// the bytes are no character).
bool hostTextIsUtf8();
int hostCharacter(std::string_view bytes, char32_t& u);

// For tests: the host's encoding taken afresh from the locale.
void resetHostEncodingForTests();

}  // namespace platform
