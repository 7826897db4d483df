// ConfigRecord: the 422-byte record of LOGS.CNF. Layout:
//   0 names 8 x counted(8)   72 uses 8 x counted(8)   144 option counted(1)
// 146 24 bytes not read    170 passwordField counted(9)
// 180 desktopCommands counted(240)   421 1 byte not read
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "records/counted_string.h"

namespace records {

inline constexpr size_t kConfigRecordSize = 422;
inline constexpr int kListEntries = 8;
inline constexpr int kDesktopSlices = 6;

struct ConfigRecord {
  std::array<CountedString<8>, kListEntries> names;
  std::array<CountedString<8>, kListEntries> uses;
  CountedString<1> option;
  std::array<uint8_t, 24> unread{};
  CountedString<9> passwordField;
  CountedString<240> desktopCommands;
  uint8_t lastByte = 0;
};

using ConfigRecordBytes = std::array<uint8_t, kConfigRecordSize>;
ConfigRecordBytes encodeConfigRecord(const ConfigRecord& record);
ConfigRecord decodeConfigRecord(const uint8_t* bytes);  // kConfigRecordSize bytes

// An entry is in use when it differs from eight blanks.
bool entryInUse(const CountedString<8>& entry);
int entriesInUse(const std::array<CountedString<8>, kListEntries>& list);

// Characters first..last (1-based) of desktopCommands owned by use 1..6:
// use 1 is 2..40, use k is 40(k-1)+1..40k. Uses 7 and 8 own none (0, -1).
struct SliceRange {
  int first, last;
};
SliceRange desktopSliceRange(int use);
// The slice's characters by position; the length byte is not consulted.
std::string desktopSlice(const CountedString<240>& desktopCommands, int use);

}  // namespace records
