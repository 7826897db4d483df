/*
 * Turns a configuration record into its fixed byte layout and back, and cuts slices from its
 * desktop text. Encoding and decoding use the same offsets, so a field's place and width must
 * change in both together. Slices go by position in the 240 characters and ignore the length byte.
 */
#include "records/config_record.h"

#include <cstring>

namespace records {

namespace {

constexpr size_t kNamesOffset = 0;
constexpr size_t kUsesOffset = 72;
constexpr size_t kOptionOffset = 144;
constexpr size_t kUnreadOffset = 146;
constexpr size_t kPasswordOffset = 170;
constexpr size_t kDesktopOffset = 180;
constexpr size_t kLastByteOffset = 421;
// A length byte and 8 characters: index 2 starts at byte 18 in the names and at 90 in the uses.
constexpr size_t kEntryWidth = 9;

}  // namespace

ConfigRecordBytes encodeConfigRecord(const ConfigRecord& r) {
  ConfigRecordBytes b{};
  for (int i = 0; i < kListEntries; ++i) {
    encodeCounted(b.data() + kNamesOffset + kEntryWidth * i, r.names[i]);
    encodeCounted(b.data() + kUsesOffset + kEntryWidth * i, r.uses[i]);
  }
  encodeCounted(b.data() + kOptionOffset, r.option);
  std::memcpy(b.data() + kUnreadOffset, r.unread.data(), r.unread.size());
  encodeCounted(b.data() + kPasswordOffset, r.passwordField);
  // LOG-IN cuts the desktop slices by position, whatever the length byte says,
  // so every character is written as held.
  b[kDesktopOffset] = r.desktopCommands.length;
  std::memcpy(b.data() + kDesktopOffset + 1, r.desktopCommands.chars.data(), 240);
  b[kLastByteOffset] = r.lastByte;
  return b;
}

// b must hold at least 422 bytes, since offset 421 is read.
ConfigRecord decodeConfigRecord(const uint8_t* b) {
  ConfigRecord r;
  for (int i = 0; i < kListEntries; ++i) {
    r.names[i] = decodeCounted<8>(b + kNamesOffset + kEntryWidth * i);
    r.uses[i] = decodeCounted<8>(b + kUsesOffset + kEntryWidth * i);
  }
  r.option = decodeCounted<1>(b + kOptionOffset);
  std::memcpy(r.unread.data(), b + kUnreadOffset, r.unread.size());
  r.passwordField = decodeCounted<9>(b + kPasswordOffset);
  r.desktopCommands = decodeCounted<240>(b + kDesktopOffset);
  r.lastByte = b[kLastByteOffset];
  return r;
}

// Only eight blanks mark a free entry; an empty string counts as in use.
bool entryInUse(const CountedString<8>& entry) {
  return entry.str() != "        ";
}

int entriesInUse(const std::array<CountedString<8>, kListEntries>& list) {
  int count = 0;
  for (const auto& entry : list) {
    if (entryInUse(entry)) ++count;
  }
  return count;
}

// Positions count from 1 and include both ends: use 2 gives 41 to 80. Use 1 starts at 2, so its
// slice has 39 characters. Any use out of range gives last below first, which desktopSlice returns
// as an empty string.
SliceRange desktopSliceRange(int use) {
  if (use == 1) return {2, 40};
  if (use >= 2 && use <= kDesktopSlices) return {40 * (use - 1) + 1, 40 * use};
  return {0, -1};
}

std::string desktopSlice(const CountedString<240>& desktopCommands, int use) {
  SliceRange range = desktopSliceRange(use);
  if (range.last < range.first) return {};
  // Only first is lowered by 1, because the end iterator is exclusive: 41 to 80 takes offsets 40
  // to 79.
  return std::string(desktopCommands.chars.begin() + (range.first - 1),
                     desktopCommands.chars.begin() + range.last);
}

}  // namespace records
