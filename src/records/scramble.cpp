#include "records/scramble.h"

#include <cstdlib>
#include <cstring>

namespace records {

namespace {

// Printable and mixed, so that no password letter comes out as a mere
// change of case.
constexpr char kDefaultKey[] = "q7#Vx2!m";
static_assert(sizeof(kDefaultKey) == 9);

}  // namespace

// An empty setting counts as no setting: eight blanks would only flip the
// case of letters.
std::array<uint8_t, 8> scrambleKey() {
  std::array<uint8_t, 8> key;
  key.fill(' ');
  const char* setting = std::getenv("TALLIX_SCRAMBLE_KEY");
  if (setting == nullptr || setting[0] == '\0') setting = kDefaultKey;
  size_t length = std::min<size_t>(std::strlen(setting), key.size());
  std::memcpy(key.data(), setting, length);
  return key;
}

std::array<uint8_t, 8> scramblePassword(std::string_view typed) {
  std::array<uint8_t, 8> key = scrambleKey();
  std::array<uint8_t, 8> stored;
  for (size_t i = 0; i < stored.size(); ++i) {
    uint8_t c = i < typed.size() ? static_cast<uint8_t>(typed[i]) : ' ';
    stored[i] = c ^ key[i];
  }
  return stored;
}

}  // namespace records
