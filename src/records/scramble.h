// The 8-character key that scrambles configuration passwords: the setting
// TALLIX_SCRAMBLE_KEY, or the built-in default shared by LOG-IN and tallycfg.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace records {

std::array<uint8_t, 8> scrambleKey();
// The stored form of a password: typed text padded with blanks to 8, each
// character XOR the key's.
std::array<uint8_t, 8> scramblePassword(std::string_view typed);

}  // namespace records
