#include "records/counted_string.h"

#include <cstring>

namespace records {

// The length byte goes out as held, so a record read from a file comes back
// unchanged; only the characters within the capacity are ever copied.
void putCounted(uint8_t* out, size_t capacity, uint8_t length, const uint8_t* chars) {
  out[0] = length;
  size_t used = std::min<size_t>(length, capacity);
  std::memcpy(out + 1, chars, used);
  std::memset(out + 1 + used, 0, capacity - used);
}

std::string padTo(std::string_view text, size_t width) {
  std::string padded(text.substr(0, std::min(text.size(), width)));
  padded.resize(width, ' ');
  return padded;
}

}  // namespace records
