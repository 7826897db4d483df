#include "platform/host_names.h"

#include <langinfo.h>

#include <array>
#include <climits>
#include <cstring>
#include <cwchar>

#include "platform/cp437.h"

namespace platform {

namespace {

// Process-wide, as the locale is. 0: not known yet; 1: UTF-8 (also for C and POSIX); 2: the C
// library's multibyte conversion of the locale.
int gEncoding = 0;

bool utf8Host() {
  if (gEncoding == 0) {
    const char* set = nl_langinfo(CODESET);
    // ANSI_X3.4-1968 is the C library's name for ASCII, which is a subset of UTF-8.
    const bool utf8 = set == nullptr || std::strcmp(set, "UTF-8") == 0 ||
                      std::strcmp(set, "ANSI_X3.4-1968") == 0 || std::strcmp(set, "ASCII") == 0;
    gEncoding = utf8 ? 1 : 2;
  }
  return gEncoding == 1;
}

// One character of UTF-8 at text[at]: its length, or 0 when the bytes there
// are no whole, well-formed character.
size_t decodeUtf8(std::string_view text, size_t at, char32_t& u) {
  const int n = platform::decodeUtf8(text.substr(at), u);
  return n > 0 ? static_cast<size_t>(n) : 0;
}

// One character of the locale's own encoding.
size_t decodeLocale(std::string_view text, size_t at, char32_t& u) {
  std::mbstate_t state{};
  wchar_t w = 0;
  const size_t n = std::mbrtowc(&w, text.data() + at, text.size() - at, &state);
  // A name is complete, so a character cut off at its end is as undecodable as a malformed one;
  // hostCharacter tells the two apart.
  if (n == 0 || n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) return 0;
  u = static_cast<char32_t>(w);
  return n;
}

void appendLocale(std::string& out, char32_t u) {
  if (utf8Host()) return appendUtf8(out, u);
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  const size_t n = std::wcrtomb(bytes, static_cast<wchar_t>(u), &state);
  if (n == static_cast<size_t>(-1)) {
    out += kStandIn;  // the locale cannot spell it
  } else {
    out.append(bytes, n);
  }
}

}  // namespace

std::string dosTextOfHostName(std::string_view host) {
  std::string dos;
  dos.reserve(host.size());
  const bool utf8 = utf8Host();
  for (size_t at = 0; at < host.size();) {
    const uint8_t b = static_cast<uint8_t>(host[at]);
    // The mark itself is not passed through: it is doubled below, or a host 0x1A before a high
    // byte would read as a kept pair.
    if (b < 0x80 && b != static_cast<uint8_t>(kRawByte)) {
      dos += static_cast<char>(b);
      ++at;
      continue;
    }
    char32_t u = 0;
    const size_t length = b == static_cast<uint8_t>(kRawByte) ? 0
                          : utf8                              ? decodeUtf8(host, at, u)
                                                              : decodeLocale(host, at, u);
    const int pc = length != 0 && u >= 0x80 ? unicodeToCp437(u) : -1;
    // A code below 0x80 is refused, since hostNameOfDosText would turn it into that plain byte and
    // not the original character.
    if (pc >= 0x80) {
      dos += static_cast<char>(pc);
      at += length;
      continue;
    }
    // Not a character of code page 437: its bytes kept, each marked.
    const size_t keep = length == 0 ? 1 : length;
    for (size_t i = 0; i < keep; ++i) {
      dos += kRawByte;
      dos += host[at + i];
    }
    at += keep;
  }
  return dos;
}

std::string hostNameOfDosText(std::string_view dos) {
  std::string host;
  host.reserve(dos.size());
  for (size_t at = 0; at < dos.size(); ++at) {
    const uint8_t c = static_cast<uint8_t>(dos[at]);
    if (keptByteAt(dos, at)) {
      // Steps onto the kept byte; the loop then moves past it.
      host += dos[++at];
    } else if (c < 0x80) {
      host += static_cast<char>(c);
    } else {
      appendLocale(host, cp437ToUnicode(c));
    }
  }
  return host;
}

std::string dosUpperText(std::string_view dos) {
  std::string out(dos);
  for (size_t at = 0; at < out.size(); ++at) {
    if (keptByteAt(out, at)) {
      ++at;  // the kept byte is the host's, not a letter of code page 437
      continue;
    }
    out[at] = static_cast<char>(cp437Upper(static_cast<uint8_t>(out[at])));
  }
  return out;
}

std::string shownDosText(std::string_view dos) {
  std::string out;
  out.reserve(dos.size());
  for (size_t at = 0; at < dos.size(); ++at) {
    if (keptByteAt(dos, at)) {
      ++at;
      out += kStandIn;
    } else {
      out += dos[at];
    }
  }
  return out;
}

bool hostTextIsUtf8() {
  return utf8Host();
}

int hostCharacter(std::string_view bytes, char32_t& u) {
  std::mbstate_t state{};
  wchar_t w = 0;
  const size_t n = std::mbrtowc(&w, bytes.data(), bytes.size(), &state);
  if (n == static_cast<size_t>(-2)) return 0;
  if (n == static_cast<size_t>(-1)) return -1;
  u = static_cast<char32_t>(w);
  // A NUL converts with length 0 but takes one byte, and 0 here means cut off.
  return n == 0 ? 1 : static_cast<int>(n);
}

void resetHostEncodingForTests() {
  gEncoding = 0;
}

}  // namespace platform
