// The terminal's key and mouse sequence decoder: whatever bytes a terminal
// sends, every key is one the PC's BIOS can give, only a lone ESC at the end
// is Escape, bytes arriving one at a time decode as they do at once, and the
// mouse driver's view of the reports stays within its two buttons.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz_check.h"
#include "platform/keys.h"

namespace {

using platform::MouseReport;
using platform::TerminalInput;

// Second codes the decoder may give: Ctrl-2, Shift-Tab, the ALT letters, the
// function keys alone and with SHIFT, CTRL or ALT, the cursor keys, ALT 1 to
// ALT =, and the CTRL cursor keys.
bool knownSecondCode(uint8_t code) {
  if (code == 3 || code == 15) return true;
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    if (platform::altScanCode(letter) == code) return true;
  return (code >= 59 && code <= 68) ||
         (code >= 71 && code <= 83 && code != 74 && code != 76 && code != 78) ||
         (code >= 84 && code <= 113) || (code >= 115 && code <= 132);
}

bool same(const TerminalInput& a, const TerminalInput& b) {
  if (a.isMouse != b.isMouse) return false;
  if (a.isMouse)
    return a.mouse.kind == b.mouse.kind && a.mouse.button == b.mouse.button &&
           a.mouse.column == b.mouse.column && a.mouse.row == b.mouse.row;
  return a.keyLength == b.keyLength && a.key[0] == b.key[0] && a.key[1] == b.key[1];
}

void checkInputs(const std::vector<TerminalInput>& inputs, std::span<const uint8_t> bytes) {
  int escapes = 0;
  for (const TerminalInput& t : inputs) {
    if (t.isMouse) {
      FUZZ_CHECK(t.mouse.column >= 1 && t.mouse.row >= 1);
      FUZZ_CHECK(t.mouse.button <= 3);
      FUZZ_CHECK(t.mouse.kind <= MouseReport::Kind::wheel);
      continue;
    }
    FUZZ_CHECK(t.keyLength == 1 || t.keyLength == 2);
    if (t.keyLength == 1) {
      // A character or control code, never the first byte of an extended key.
      FUZZ_CHECK(t.key[0] != 0);
      if (t.key[0] == 27) ++escapes;
    } else {
      FUZZ_CHECK(t.key[0] == 0);
      FUZZ_CHECK(knownSecondCode(t.key[1]));
    }
  }
  // Escape only from an ESC that nothing followed.
  FUZZ_CHECK(escapes <= 1);
  if (escapes == 1) FUZZ_CHECK(!bytes.empty() && bytes.back() == 27);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  for (const platform::TextEncoding encoding :
       {platform::TextEncoding::utf8, platform::TextEncoding::locale}) {
    std::vector<TerminalInput> whole;
    FUZZ_CHECK(platform::decodeTerminalInput(bytes, false, encoding, whole) == size);
    checkInputs(whole, bytes);

    // The mouse driver's view of the reports: the two buttons, whole cells.
    platform::MouseTracker mouse;
    bool reported = false;
    for (const TerminalInput& t : whole) {
      if (!t.isMouse) continue;
      mouse.apply(t.mouse);
      reported = true;
      const platform::MouseReading r = mouse.read();
      FUZZ_CHECK(r.positionKnown);
      FUZZ_CHECK(r.buttons <= 3);
      FUZZ_CHECK(r.x % 8 == 0 && r.y % 8 == 0);
    }
    FUZZ_CHECK(mouse.read().positionKnown == reported);

    // The same bytes one at a time, and the pause after them.
    std::vector<TerminalInput> pieces;
    std::vector<uint8_t> pending;
    for (uint8_t b : bytes) {
      pending.push_back(b);
      const size_t used = platform::decodeTerminalInput(pending, true, encoding, pieces);
      FUZZ_CHECK(used <= pending.size());
      pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
    }
    FUZZ_CHECK(platform::decodeTerminalInput(pending, false, encoding, pieces) == pending.size());
    FUZZ_CHECK(pieces.size() == whole.size());
    for (size_t i = 0; i < whole.size(); ++i) FUZZ_CHECK(same(pieces[i], whole[i]));
  }
  return 0;
}
