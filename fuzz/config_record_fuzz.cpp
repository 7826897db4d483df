// ConfigRecord decoding, as LOG-IN reads LOGS.CNF and `tallycfg --show`
// lists it: the first 422 bytes of the input (a shorter file is refused
// before decoding).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "logon/flow_internal.h"
#include "records/config_record.h"
#include "records/scramble.h"
#include "tallycfg/tallycfg.h"

namespace {

// The bytes as the suite writes them back: past a counted string's length
// zeros, except in the desktop commands, which are cut by position.
records::ConfigRecordBytes asWritten(const uint8_t* bytes) {
  records::ConfigRecordBytes b;
  std::memcpy(b.data(), bytes, b.size());
  auto zeroPast = [&](size_t offset, size_t capacity) {
    const size_t used = std::min<size_t>(b[offset], capacity);
    std::memset(b.data() + offset + 1 + used, 0, capacity - used);
  };
  for (size_t i = 0; i < 8; ++i) {
    zeroPast(9 * i, 8);
    zeroPast(72 + 9 * i, 8);
  }
  zeroPast(144, 1);
  zeroPast(170, 9);
  return b;
}

bool printableListing(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == '\n' || (c >= 0x20 && c <= 0x7E); });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  unsetenv("TALLIX_SCRAMBLE_KEY");  // the built-in key
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < records::kConfigRecordSize) return 0;
  const records::ConfigRecord r = records::decodeConfigRecord(data);
  const records::ConfigRecordBytes encoded = records::encodeConfigRecord(r);
  FUZZ_CHECK(encoded == asWritten(data));
  FUZZ_CHECK(records::encodeConfigRecord(records::decodeConfigRecord(encoded.data())) == encoded);

  const int names = records::entriesInUse(r.names), uses = records::entriesInUse(r.uses);
  FUZZ_CHECK(names >= 0 && names <= 8 && uses >= 0 && uses <= 8);

  // Uses 1 to 6 own 39 or 40 characters; any other use none. LOGS1.BAT is
  // the slice with each "|" a line end.
  for (int use = -1; use <= 9; ++use) {
    const std::string slice = records::desktopSlice(r.desktopCommands, use);
    const size_t width = use == 1 ? 39 : use >= 2 && use <= 6 ? 40 : 0;
    FUZZ_CHECK(slice.size() == width);
    const std::string batch = logon::desktopBatchText(r.desktopCommands, use);
    const size_t bars = static_cast<size_t>(std::count(slice.begin(), slice.end(), '|'));
    FUZZ_CHECK(batch.find('|') == std::string::npos);
    FUZZ_CHECK(width == 0 ? batch == " " : batch.size() == slice.size() + bars);
  }

  // The stored password, unscrambled, is the one that matches, and only
  // where the field is a whole one (a length above 9 counts as 9).
  const std::array<uint8_t, 8> key = records::scrambleKey();
  std::string stored(8, ' ');
  for (size_t i = 0; i < 8; ++i)
    stored[i] = static_cast<char>(r.passwordField.chars[i + 1] ^ key[i]);
  FUZZ_CHECK(logon::passwordMatches(stored, r.passwordField) == (r.passwordField.length >= 9));

  const std::string listing = tallycfg::showRecord("LOGS.CNF", r);
  FUZZ_CHECK(printableListing(listing));
  FUZZ_CHECK(listing.rfind("File: LOGS.CNF\n", 0) == 0);
  return 0;
}
