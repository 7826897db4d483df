// Counted strings of capacity N: a length byte and N characters of code page
// 437, as the data files and the programs' state hold all text. A longer
// value is cut to the capacity when stored.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace records {

template <size_t N>
struct CountedString {
  uint8_t length = 0;
  std::array<uint8_t, N> chars{};  // every byte, also those past the length

  static CountedString of(std::string_view text) {
    CountedString s;
    s.assign(text);
    return s;
  }
  void assign(std::string_view text) {
    chars.fill(0);
    length = static_cast<uint8_t>(std::min(text.size(), N));
    std::copy_n(text.begin(), length, chars.begin());
  }
  // The text within its length.
  std::string_view view() const {
    return {reinterpret_cast<const char*>(chars.data()), std::min<size_t>(length, N)};
  }
  std::string str() const { return std::string(view()); }
  // Equal text: the same length and characters; bytes past the length ignored.
  bool sameText(const CountedString& other) const { return str() == other.str(); }
};

// Little-endian, byte-by-byte encoding helpers.
void putCounted(uint8_t* out, size_t capacity, uint8_t length, const uint8_t* chars);
inline void putU16(uint8_t* out, uint16_t v) {
  out[0] = static_cast<uint8_t>(v & 0xff);
  out[1] = static_cast<uint8_t>(v >> 8);
}
inline uint16_t getU16(const uint8_t* in) {
  return static_cast<uint16_t>(in[0] | (in[1] << 8));
}

template <size_t N>
void encodeCounted(uint8_t* out, const CountedString<N>& s) {
  putCounted(out, N, s.length, s.chars.data());
}
template <size_t N>
CountedString<N> decodeCounted(const uint8_t* in) {
  CountedString<N> s;
  s.length = in[0];
  std::copy_n(in + 1, N, s.chars.begin());
  return s;
}

// text padded with blanks (or cut) to exactly width characters.
std::string padTo(std::string_view text, size_t width);

}  // namespace records
