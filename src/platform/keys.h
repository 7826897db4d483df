// PC key codes by name and by terminal, one table each.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

// "F10" -> {0, 68}, "Enter" -> {13}, "AltL" -> {0, 38}; empty when unknown.
std::vector<uint8_t> pcKeyByName(std::string_view name);
// The scan code of ALT with a letter (either case); 0 for anything else.
uint8_t altScanCode(char letter);

}  // namespace platform
