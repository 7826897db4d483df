#include "platform/keys.h"

#include <array>
#include <cctype>
#include <string>

namespace platform {

namespace {
struct NamedKey {
  std::string_view name;
  uint8_t first, second;  // first 0 means an extended key
};
constexpr NamedKey kNamedKeys[] = {
    {"Enter", 13, 0},   {"Esc", 27, 0},     {"Tab", 9, 0},       {"BkSp", 8, 0},
    {"CtrlC", 3, 0},    {"Up", 0, 72},      {"Down", 0, 80},     {"Left", 0, 75},
    {"Right", 0, 77},   {"Home", 0, 71},    {"End", 0, 79},      {"PgUp", 0, 73},
    {"PgDn", 0, 81},    {"Ins", 0, 82},     {"Del", 0, 83},      {"ShiftTab", 0, 15},
    {"F1", 0, 59},      {"F2", 0, 60},      {"F3", 0, 61},       {"F4", 0, 62},
    {"F5", 0, 63},      {"F6", 0, 64},      {"F7", 0, 65},       {"F8", 0, 66},
    {"F9", 0, 67},      {"F10", 0, 68},     {"AltF10", 0, 113},
};
// Scan codes of the letter keys, A to Z.
constexpr std::array<uint8_t, 26> kLetterScan = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                 36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                 31, 20, 22, 47, 17, 45, 21, 44};
}  // namespace

uint8_t altScanCode(char letter) {
  if (!std::isalpha(static_cast<unsigned char>(letter))) return 0;
  return kLetterScan[std::toupper(static_cast<unsigned char>(letter)) - 'A'];
}

std::vector<uint8_t> pcKeyByName(std::string_view name) {
  for (const NamedKey& k : kNamedKeys) {
    if (k.name != name) continue;
    if (k.first != 0) return {k.first};
    return {0, k.second};
  }
  if (name.size() == 4 && name.substr(0, 3) == "Alt" && altScanCode(name[3]) != 0)
    return {0, altScanCode(name[3])};
  return {};
}

}  // namespace platform
