#include "platform/keys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/host_names.h"

namespace platform {

namespace {
struct NamedKey {
  std::string_view name;
  uint8_t first, second;  // first 0 means an extended key
};
constexpr NamedKey kNamedKeys[] = {
    {"Enter", 13, 0},    {"Esc", 27, 0},     {"Tab", 9, 0},   {"BkSp", 8, 0},   {"CtrlC", 3, 0},
    {"Up", 0, 72},       {"Down", 0, 80},    {"Left", 0, 75}, {"Right", 0, 77}, {"Home", 0, 71},
    {"End", 0, 79},      {"PgUp", 0, 73},    {"PgDn", 0, 81}, {"Ins", 0, 82},   {"Del", 0, 83},
    {"ShiftTab", 0, 15}, {"F1", 0, 59},      {"F2", 0, 60},   {"F3", 0, 61},    {"F4", 0, 62},
    {"F5", 0, 63},       {"F6", 0, 64},      {"F7", 0, 65},   {"F8", 0, 66},    {"F9", 0, 67},
    {"F10", 0, 68},      {"AltF10", 0, 113},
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

// ---- Terminal input.

namespace {
enum Modifier : uint8_t { kShift = 1, kAlt = 2, kCtrl = 4 };

// What the PC's BIOS gives for a key of the terminal's sequences, alone and
// with each modifier (ALT before CTRL before SHIFT, as the BIOS looks); 0:
// no code, the chord gives nothing.
struct SequenceKey {
  uint8_t plain, shift, ctrl, alt;
  bool ordinary = false;  // a character code, not a second code
};
constexpr SequenceKey kUp{72, 72, 0, 0}, kDown{80, 80, 0, 0}, kLeft{75, 75, 115, 0},
    kRight{77, 77, 116, 0}, kHome{71, 71, 119, 0}, kEnd{79, 79, 117, 0}, kPageUp{73, 73, 132, 0},
    kPageDown{81, 81, 118, 0}, kInsert{82, 82, 0, 0}, kDelete{83, 83, 0, 0}, kBackTab{15, 15, 0, 0},
    kKeypadEnter{13, 13, 0, 0, true}, kNoCode{0, 0, 0, 0};
// F11 and F12 are known, so that they are dropped whole: the BIOS keyboard
// service of the PC gives no code for them.
constexpr SequenceKey functionKey(int n) {
  if (n > 10) return kNoCode;
  return {static_cast<uint8_t>(58 + n), static_cast<uint8_t>(83 + n), static_cast<uint8_t>(93 + n),
          static_cast<uint8_t>(103 + n)};
}

// CSI or SS3 and a letter: ESC [ A, ESC O P, ESC [ 1 ; 5 D ...
struct LetterSequence {
  char final;
  SequenceKey key;
};
// clang-format off
constexpr LetterSequence kLetterSequences[] = {
    {'A', kUp},            {'B', kDown},          {'C', kRight},         {'D', kLeft},
    {'H', kHome},          {'F', kEnd},           {'P', functionKey(1)}, {'Q', functionKey(2)},
    {'R', functionKey(3)}, {'S', functionKey(4)}, {'Z', kBackTab},       {'M', kKeypadEnter},
};
// clang-format on

// CSI n ~ and CSI n ; m ~ (vt220, xterm, rxvt).
struct TildeSequence {
  int number;
  SequenceKey key;
};
// clang-format off
constexpr TildeSequence kTildeSequences[] = {
    {1, kHome},            {2, kInsert},          {3, kDelete},          {4, kEnd},
    {5, kPageUp},          {6, kPageDown},        {7, kHome},            {8, kEnd},
    {11, functionKey(1)},  {12, functionKey(2)},  {13, functionKey(3)},  {14, functionKey(4)},
    {15, functionKey(5)},  {17, functionKey(6)},  {18, functionKey(7)},  {19, functionKey(8)},
    {20, functionKey(9)},  {21, functionKey(10)}, {23, functionKey(11)}, {24, functionKey(12)},
};
// clang-format on

constexpr char kAltDigits[] = "1234567890-=";  // ALT with them: 120 to 131

struct Decoder {
  std::span<const uint8_t> in;
  bool moreMayCome;
  TextEncoding encoding;
  std::vector<TerminalInput>& out;

  void ordinary(uint8_t code) {
    TerminalInput t;
    t.key[0] = code;
    t.keyLength = 1;
    out.push_back(t);
  }
  void extended(uint8_t scan) {
    TerminalInput t;
    t.key[1] = scan;
    t.keyLength = 2;
    out.push_back(t);
  }
  void sequenceKey(const SequenceKey& k, unsigned modifiers) {
    const uint8_t code = (modifiers & kAlt)     ? k.alt
                         : (modifiers & kCtrl)  ? k.ctrl
                         : (modifiers & kShift) ? k.shift
                                                : k.plain;
    if (code == 0) return;
    k.ordinary ? ordinary(code) : extended(code);
  }
  void mouse(MouseReport::Kind kind, unsigned button, long column, long row) {
    if (column < 1 || row < 1 || column > 0xFFFF || row > 0xFFFF) return;
    TerminalInput t;
    t.isMouse = true;
    t.mouse.kind = kind;
    t.mouse.button = static_cast<uint8_t>(button);
    t.mouse.column = static_cast<uint16_t>(column);
    t.mouse.row = static_cast<uint16_t>(row);
    out.push_back(t);
  }
  // The X10 and urxvt button byte (less its offset of 32) and the SGR button.
  void mouseButton(unsigned b, bool released, long column, long row) {
    using Kind = MouseReport::Kind;
    const unsigned button = b & 3;
    if (b & 64) return mouse(Kind::wheel, button, column, row);
    if (b & 32) return mouse(Kind::motion, button, column, row);
    if (released || button == 3) return mouse(Kind::release, button, column, row);
    mouse(Kind::press, button, column, row);
  }

  // The length of a UTF-8 character starting at `at`: 0 when it is cut off
  // at the end, -1 when the bytes are no character (one byte is dropped).
  int characterLength(size_t at, char32_t& u) const {
    const uint8_t b = in[at];
    if (b < 0x80) {
      u = b;
      return 1;
    }
    if (encoding == TextEncoding::locale) return localeCharacter(in.subspan(at), u);
    return decodeUtf8(
        std::string_view(reinterpret_cast<const char*>(in.data() + at), in.size() - at), u);
  }

  void character(char32_t u) {
    if (u < 0xA0 && u >= 0x80) return;  // C1 controls
    const int c = unicodeToCp437(u);
    if (c > 0) ordinary(static_cast<uint8_t>(c));
  }

  void control(uint8_t b) {
    if (b == 127) return ordinary(key::kBackspace);
    if (b == 0) return extended(3);  // Ctrl-Space, as the PC's Ctrl-2
    ordinary(b);
  }

  // How far a CSI or SS3 sequence reaches from `at`, the byte after ESC [
  // or ESC O: whole (up to and including its final byte), cut off by the end
  // of the input, or broken by a byte that belongs to no sequence (which is
  // then read on its own).
  struct Extent {
    enum class Kind : uint8_t { whole, cutOff, broken } kind;
    size_t length = 0;
  };
  Extent sequenceExtent(size_t at, bool csi) const {
    using Kind = Extent::Kind;
    const size_t n = in.size();
    if (at >= n) return {Kind::cutOff};
    if (csi && in[at] == 'M') return at + 4 <= n ? Extent{Kind::whole, 4} : Extent{Kind::cutOff};
    if (csi && in[at] == '[') {  // the Linux console's F1 to F5
      if (at + 1 >= n) return {Kind::cutOff};
      if (in[at + 1] >= 0x40 && in[at + 1] <= 0x7E) return {Kind::whole, 2};
      return {Kind::broken, 1};
    }
    size_t i = at;
    while (i < n && in[i] >= 0x30 && in[i] <= 0x3F) ++i;
    while (i < n && in[i] >= 0x20 && in[i] <= 0x2F) ++i;
    if (i >= n) return {Kind::cutOff};
    if (in[i] < 0x40 || in[i] > 0x7E) return {Kind::broken, i - at};
    return {Kind::whole, i - at + 1};
  }

  // The sequence's meaning: a key (with the ALT of a leading ESC), a mouse
  // report, or nothing.
  void sequence(size_t at, size_t length, bool csi, unsigned extraModifiers) {
    const uint8_t final = in[at + length - 1];
    if (csi && in[at] == 'M') {
      if (extraModifiers == 0)
        mouseButton((in[at + 1] - 32u) & 0xFF, false, long{in[at + 2]} - 32, long{in[at + 3]} - 32);
      return;
    }
    if (csi && in[at] == '[') {
      if (final >= 'A' && final <= 'E') sequenceKey(functionKey(final - 'A' + 1), extraModifiers);
      return;
    }
    // Parameters: numbers separated by ";", after an optional private mark.
    size_t i = at;
    char mark = 0;
    if (in[i] >= 0x3C && in[i] <= 0x3F) mark = static_cast<char>(in[i++]);
    long numbers[4] = {0, 0, 0, 0};
    int count = 0;
    for (; i < at + length - 1; ++i) {
      const uint8_t b = in[i];
      if (b >= '0' && b <= '9') {
        if (count == 0) count = 1;
        if (numbers[count - 1] < 100000) numbers[count - 1] = numbers[count - 1] * 10 + (b - '0');
      } else if (b == ';') {
        if (count == 0) count = 1;
        if (++count > 4) return;
      } else {
        return;  // intermediates, ":" sub-parameters, a second mark
      }
    }
    if (csi && (final == 'M' || final == 'm') && count == 3) {
      if (extraModifiers != 0) return;
      if (mark == '<')
        return mouseButton(static_cast<unsigned>(numbers[0]), final == 'm', numbers[1], numbers[2]);
      if (mark == 0 && final == 'M' && numbers[0] >= 32)
        return mouseButton(static_cast<unsigned>(numbers[0] - 32), false, numbers[1], numbers[2]);
      return;
    }
    if (mark != 0) return;
    // The modifier parameter: 1 plus shift 1, alt 2, ctrl 4, meta 8.
    auto modifiers = [&](long m) {
      unsigned bits = m > 1 ? static_cast<unsigned>(m - 1) : 0;
      if (bits & 8) bits |= kAlt;
      return (bits & (kShift | kAlt | kCtrl)) | extraModifiers;
    };
    if (csi && final == '~') {
      if (count < 1 || count > 2) return;
      for (const TildeSequence& t : kTildeSequences)
        if (t.number == numbers[0]) return sequenceKey(t.key, modifiers(numbers[1]));
      return;
    }
    for (const LetterSequence& l : kLetterSequences) {
      if (l.final != final) continue;
      if (l.key.ordinary && csi) return;  // CSI M is the mouse, taken above
      if (count == 0) return sequenceKey(l.key, extraModifiers);
      if (count == 1 && !csi) return sequenceKey(l.key, modifiers(numbers[0]));  // ESC O 5 P
      if (count == 2 && numbers[0] <= 1) return sequenceKey(l.key, modifiers(numbers[1]));
      return;
    }
  }

  // ESC and what follows it, from `at` (the ESC). Returns the bytes taken,
  // 0 when more must come first.
  size_t escape(size_t at) {
    const size_t n = in.size();
    if (at + 1 >= n) {
      if (moreMayCome) return 0;
      ordinary(key::kEscape);
      return 1;
    }
    const uint8_t next = in[at + 1];
    unsigned alt = 0;
    size_t introducer = at + 1;  // the "[" or "O"
    if (next == 27) {
      // ALT with a key that sends a sequence itself, or ALT with Escape.
      if (at + 2 >= n) {
        if (moreMayCome) return 0;
        return 2;
      }
      if (in[at + 2] != '[' && in[at + 2] != 'O') return 2;
      alt = kAlt;
      introducer = at + 2;
    }
    const uint8_t kind = in[introducer];
    if (kind == '[' || kind == 'O') {
      const size_t body = introducer + 1;
      const Extent e = sequenceExtent(body, kind == '[');
      if (e.kind == Extent::Kind::cutOff) {
        if (moreMayCome) return 0;
        // ESC O alone is ALT O; any other part of a sequence is dropped whole.
        if (body >= n && kind == 'O' && alt == 0) extended(altScanCode('O'));
        return n - at;
      }
      if (e.kind == Extent::Kind::whole) sequence(body, e.length, kind == '[', alt);
      return body - at + e.length;
    }
    // ALT and one key.
    if (next >= 0x80) {
      char32_t ignored;
      const int length = characterLength(at + 1, ignored);
      if (length == 0) {
        if (moreMayCome) return 0;
        return n - at;
      }
      return 1 + static_cast<size_t>(length < 0 ? 1 : length);
    }
    if (const uint8_t scan = altScanCode(static_cast<char>(next)); scan != 0) {
      extended(scan);
    } else if (const char* digit = std::strchr(kAltDigits, next); digit && next != 0) {
      extended(static_cast<uint8_t>(120 + (digit - kAltDigits)));
    }
    return 2;
  }

  size_t run() {
    size_t at = 0;
    while (at < in.size()) {
      const uint8_t b = in[at];
      if (b == 27) {
        const size_t used = escape(at);
        if (used == 0) break;
        at += used;
      } else if (b < 32 || b == 127) {
        control(b);
        ++at;
      } else {
        char32_t u = 0;
        const int length = characterLength(at, u);
        if (length == 0) {
          if (moreMayCome) break;
          at = in.size();
        } else if (length < 0) {
          ++at;
        } else {
          character(u);
          at += static_cast<size_t>(length);
        }
      }
    }
    return at;
  }
};
}  // namespace

TextEncoding localeTextEncoding() {
  return hostTextIsUtf8() ? TextEncoding::utf8 : TextEncoding::locale;
}

int localeCharacter(std::span<const uint8_t> bytes, char32_t& u) {
  return hostCharacter({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, u);
}

size_t decodeTerminalInput(std::span<const uint8_t> bytes, bool moreMayCome, TextEncoding encoding,
                           std::vector<TerminalInput>& out) {
  Decoder d{bytes, moreMayCome, encoding, out};
  return d.run();
}

void MouseTracker::apply(const MouseReport& report) {
  using Kind = MouseReport::Kind;
  constexpr uint16_t kLargest = 0xFFFF / 8 + 1;
  state_.x = static_cast<uint16_t>((std::min(report.column, kLargest) - 1) * 8);
  state_.y = static_cast<uint16_t>((std::min(report.row, kLargest) - 1) * 8);
  state_.positionKnown = true;
  // Bit 0 left, bit 1 right; an X10 release does not say which: both.
  const uint16_t bits = report.button == 0   ? 1
                        : report.button == 2 ? 2
                        : report.button == 3 ? 3
                                             : 0;
  if (report.kind == Kind::press && report.button != 3) {
    state_.buttons |= bits;
    if (bits != 0) ++state_.presses;
    unseenPress_ |= bits;
    releaseLater_ &= ~bits;
  } else if (report.kind == Kind::release) {
    releaseLater_ |= bits & unseenPress_;
    state_.buttons &= ~(bits & ~unseenPress_);
  }
}

MouseReading MouseTracker::read() {
  const MouseReading now = state_;
  state_.presses = 0;
  state_.buttons &= ~releaseLater_;
  unseenPress_ = releaseLater_ = 0;
  return now;
}

void MouseTracker::setPosition(uint16_t x, uint16_t y) {
  state_.x = x;
  state_.y = y;
}

void MouseTracker::releaseButtons() {
  state_.buttons = 0;
  unseenPress_ = releaseLater_ = 0;
}

}  // namespace platform
