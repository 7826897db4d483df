#include "totals/group_name.h"

#include <array>

namespace totals {

namespace {

struct CasePair {
  uint8_t lower, upper;
};
// The letters beyond ASCII that code page 437 holds in both cases.
constexpr CasePair kCasePairs[] = {
    {0x81, 0x9A},  // ü Ü
    {0x82, 0x90},  // é É
    {0x84, 0x8E},  // ä Ä
    {0x86, 0x8F},  // å Å
    {0x87, 0x80},  // ç Ç
    {0x91, 0x92},  // æ Æ
    {0x94, 0x99},  // ö Ö
    {0xA4, 0xA5},  // ñ Ñ
    {0xE5, 0xE4},  // σ Σ
    {0xED, 0xE8},  // φ Φ
};

constexpr std::array<uint8_t, 256> makeUpper() {
  std::array<uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c)
    table[static_cast<size_t>(c)] = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  for (const CasePair& p : kCasePairs) table[p.lower] = p.upper;
  return table;
}
constexpr std::array<uint8_t, 256> kUpper = makeUpper();

}  // namespace

uint8_t upperCp437(uint8_t c) {
  return kUpper[c];
}

std::string groupName(std::string_view cp437) {
  while (!cp437.empty() && cp437.back() == ' ') cp437.remove_suffix(1);
  std::string name(cp437);
  for (char& c : name) c = static_cast<char>(kUpper[static_cast<uint8_t>(c)]);
  return name;
}

}  // namespace totals
