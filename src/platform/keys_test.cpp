#include "platform/keys.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_names.h"

namespace platform {
namespace {

using Bytes = std::vector<uint8_t>;

// What the PC's BIOS delivers for each key: a character code, or 0 and the
// key's scan code.
struct NamedCase {
  const char* name;
  Bytes bytes;
};
const NamedCase kNamedCases[] = {
    {"Enter", {13}},    {"Esc", {27}},     {"Tab", {9}},         {"BkSp", {8}},
    {"CtrlC", {3}},     {"Up", {0, 72}},   {"Down", {0, 80}},    {"Left", {0, 75}},
    {"Right", {0, 77}}, {"Home", {0, 71}}, {"End", {0, 79}},     {"PgUp", {0, 73}},
    {"PgDn", {0, 81}},  {"Ins", {0, 82}},  {"Del", {0, 83}},     {"ShiftTab", {0, 15}},
    {"F1", {0, 59}},    {"F2", {0, 60}},   {"F3", {0, 61}},      {"F4", {0, 62}},
    {"F5", {0, 63}},    {"F6", {0, 64}},   {"F7", {0, 65}},      {"F8", {0, 66}},
    {"F9", {0, 67}},    {"F10", {0, 68}},  {"AltF10", {0, 113}},
};

TEST(PcKeyByName, NamedKeys) {
  for (const NamedCase& c : kNamedCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pcKeyByName(c.name), c.bytes);
  }
}

// The letter keys' scan codes, row by row of the PC keyboard.
struct LetterScan {
  char letter;
  uint8_t scan;
};
constexpr LetterScan kLetterScans[] = {
    {'Q', 16}, {'W', 17}, {'E', 18}, {'R', 19}, {'T', 20}, {'Y', 21}, {'U', 22},
    {'I', 23}, {'O', 24}, {'P', 25},  //
    {'A', 30}, {'S', 31}, {'D', 32}, {'F', 33}, {'G', 34}, {'H', 35}, {'J', 36},
    {'K', 37}, {'L', 38},  //
    {'Z', 44}, {'X', 45}, {'C', 46}, {'V', 47}, {'B', 48}, {'N', 49}, {'M', 50},
};

TEST(AltScanCode, EveryLetterInBothCases) {
  static_assert(std::size(kLetterScans) == 26);
  for (const LetterScan& c : kLetterScans) {
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c.letter)));
    SCOPED_TRACE(std::string(1, c.letter));
    EXPECT_EQ(altScanCode(c.letter), c.scan);
    EXPECT_EQ(altScanCode(lower), c.scan);
    EXPECT_EQ(pcKeyByName(std::string("Alt") + c.letter), (Bytes{0, c.scan}));
  }
}

TEST(AltScanCode, NonLettersHaveNone) {
  constexpr char kNonLetters[] = {'0',
                                  '9',
                                  '@',
                                  '[',
                                  '`',
                                  '{',
                                  ' ',
                                  '\0',
                                  '\n',
                                  '\r',
                                  '-',
                                  '~',
                                  '\x7f',
                                  static_cast<char>(0x81),
                                  static_cast<char>(0xC4),
                                  static_cast<char>(0xFF)};
  for (char c : kNonLetters) {
    SCOPED_TRACE(testing::Message() << "code " << int{static_cast<unsigned char>(c)});
    EXPECT_EQ(altScanCode(c), 0);
  }
}

TEST(PcKeyByName, UnknownNamesGiveNothing) {
  const char* kUnknown[] = {"",     "enter", "ENTER", "F0",     "F11",    "F1 ",   " F1", "Alt",
                            "Alt1", "Alt@",  "AltLL", "AltF11", "Escape", "Space", "x",   "{F10}"};
  for (const char* name : kUnknown) {
    SCOPED_TRACE(std::string("\"") + name + "\"");
    EXPECT_TRUE(pcKeyByName(name).empty());
  }
}

// ---- What terminals send, decoded.

namespace decoder {

// The decoded inputs as text: "97" an ordinary key, "0:72" an extended one,
// "press0@10,5" a mouse report (kind, button, column, row).
std::string render(const std::vector<TerminalInput>& inputs) {
  static constexpr const char* kKinds[] = {"press", "release", "motion", "wheel"};
  std::string out;
  for (const TerminalInput& t : inputs) {
    if (!out.empty()) out += ' ';
    if (t.isMouse) {
      out += kKinds[static_cast<int>(t.mouse.kind)] + std::to_string(t.mouse.button) + "@" +
             std::to_string(t.mouse.column) + "," + std::to_string(t.mouse.row);
    } else if (t.keyLength == 1) {
      out += std::to_string(t.key[0]);
    } else {
      out += std::to_string(t.key[0]) + ":" + std::to_string(t.key[1]);
    }
  }
  return out;
}

std::span<const uint8_t> bytesOf(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::string decodeAll(std::string_view s, TextEncoding encoding = TextEncoding::utf8) {
  std::vector<TerminalInput> out;
  EXPECT_EQ(decodeTerminalInput(bytesOf(s), false, encoding, out), s.size());
  return render(out);
}

// The same bytes arriving one at a time, with the terminal's pause at the end.
std::string decodeByteByByte(std::string_view s) {
  std::vector<TerminalInput> out;
  std::vector<uint8_t> pending;
  for (char c : s) {
    pending.push_back(static_cast<uint8_t>(c));
    const size_t used = decodeTerminalInput(pending, true, TextEncoding::utf8, out);
    pending.erase(pending.begin(), pending.begin() + static_cast<long>(used));
  }
  EXPECT_EQ(decodeTerminalInput(pending, false, TextEncoding::utf8, out), pending.size());
  return render(out);
}

struct Case {
  std::string_view bytes;
  const char* decoded;
};
using namespace std::string_view_literals;
const Case kCases[] = {
    // The cursor keys in their CSI and SS3 forms, and the other forms terminals use.
    {"\033[A", "0:72"},
    {"\033OA", "0:72"},
    {"\033[B", "0:80"},
    {"\033OB", "0:80"},
    {"\033[C", "0:77"},
    {"\033OC", "0:77"},
    {"\033[D", "0:75"},
    {"\033OD", "0:75"},
    {"\033[H", "0:71"},
    {"\033OH", "0:71"},
    {"\033[1~", "0:71"},
    {"\033[7~", "0:71"},
    {"\033[F", "0:79"},
    {"\033OF", "0:79"},
    {"\033[4~", "0:79"},
    {"\033[8~", "0:79"},
    {"\033[2~", "0:82"},
    {"\033[3~", "0:83"},
    {"\033[5~", "0:73"},
    {"\033[6~", "0:81"},
    {"\033[Z", "0:15"},
    {"\033OM", "13"},
    // F1 to F12.
    {"\033OP", "0:59"},
    {"\033OQ", "0:60"},
    {"\033OR", "0:61"},
    {"\033OS", "0:62"},
    {"\033[11~", "0:59"},
    {"\033[12~", "0:60"},
    {"\033[13~", "0:61"},
    {"\033[14~", "0:62"},
    {"\033[[A", "0:59"},
    {"\033[[E", "0:63"},
    {"\033[15~", "0:63"},
    {"\033[17~", "0:64"},
    {"\033[18~", "0:65"},
    {"\033[19~", "0:66"},
    {"\033[20~", "0:67"},
    {"\033[21~", "0:68"},
    {"\033[23~", ""},
    {"\033[24~", ""},
    {"\033[24;3~", ""},
    // Modifiers: ALT before CTRL before SHIFT; chords without a PC code give nothing.
    {"\033[21;3~", "0:113"},
    {"\033[21;2~", "0:93"},
    {"\033[21;5~", "0:103"},
    {"\033[21;7~", "0:113"},
    {"\033[21;9~", "0:113"},
    {"\033[1;2P", "0:84"},
    {"\033[1;3P", "0:104"},
    {"\033O2P", "0:84"},
    {"\033O1;5Q", "0:95"},
    {"\033[15;3~", "0:108"},
    {"\033[1;5D", "0:115"},
    {"\033[1;5C", "0:116"},
    {"\033[1;5H", "0:119"},
    {"\033[1;5F", "0:117"},
    {"\033[5;5~", "0:132"},
    {"\033[6;5~", "0:118"},
    {"\033[1;2A", "0:72"},
    {"\033[1;3A", ""},
    {"\033[1;5A", ""},
    {"\033[2;3~", ""},
    {"\033[3;5~", ""},
    // ESC before a sequence: ALT with that key.
    {"\033\033[21~", "0:113"},
    {"\033\033OP", "0:104"},
    {"\033\033[A", ""},
    {"\033\033[99~", ""},
    // ALT letters, digits, "-" and "="; every other ALT chord is dropped whole.
    {"\033l", "0:38"},
    {"\033L", "0:38"},
    {"\033s", "0:31"},
    {"\033z", "0:44"},
    {"\0331", "0:120"},
    {"\0332", "0:121"},
    {"\0339", "0:128"},
    {"\0330", "0:129"},
    {"\033-", "0:130"},
    {"\033=", "0:131"},
    {"\033 ", ""},
    {"\033\r", ""},
    {"\033\t", ""},
    {"\033\x7f", ""},
    {"\033\x01", ""},
    {"\033!", ""},
    {"\033;", ""},
    {"\033\033", ""},
    {"\033\xc3\xa9", ""},
    {"\033[", ""},
    {"\033[1;", ""},
    {"\033[M!", ""},
    {"\033O", "0:24"},  // ALT O: nothing came after it
    // ESC alone is Escape.
    {"\033", "27"},
    // Unknown sequences are dropped up to their final byte; what follows stays.
    {"\033[99~x", "120"},
    {"\033[?1;2c", ""},
    {"\033[I", ""},
    {"\033[200~", ""},
    {"\033[1;2;3;4;5A", ""},
    {"\033[1:5A", ""},
    {"\033Ox", ""},
    {"\033[ q", ""},
    {"\033[>0;1c", ""},
    {"\033[=1A", ""},
    {"\033[2A", ""},
    {"\033[3;1;1~", ""},
    // A byte that belongs to no sequence ends it, and is read itself.
    {"\033[1;\x01", "1"},
    {"\033[\r", "13"},
    {"\033[[\x01", "1"},
    {"\033O\xc3\xa9", "130"},
    // The mouse: X10, SGR and urxvt reports.
    {"\033[M !!", "press0@1,1"},
    {"\033[M\"*%", "press2@10,5"},
    {"\033[M#*%", "release3@10,5"},
    {"\033[MC+%", "motion3@11,5"},
    {"\033[M`!!", "wheel0@1,1"},
    {"\033[M \x20!", ""},
    {"\033[<0;10;5M", "press0@10,5"},
    {"\033[<0;10;5m", "release0@10,5"},
    {"\033[<2;3;4M", "press2@3,4"},
    {"\033[<35;7;8M", "motion3@7,8"},
    {"\033[<32;7;8M", "motion0@7,8"},
    {"\033[<65;1;1M", "wheel1@1,1"},
    {"\033[<0;0;5M", ""},
    {"\033[<0;5M", ""},
    {"\033[<0;999999;5M", ""},
    {"\033[32;10;5M", "press0@10,5"},
    {"\033[35;10;5M", "release3@10,5"},
    {"\033\033[<0;1;1M", ""},
    // Control keys as the PC gives them.
    {"\r", "13"},
    {"\x7f", "8"},
    {"\b", "8"},
    {"\x03", "3"},
    {"\t", "9"},
    {"\0"sv, "0:3"},
    // Text in code page 437; what it lacks, and bytes that are no UTF-8, give nothing.
    {"Tom", "84 111 109"},
    {"\xc3\xa9", "130"},
    {"\xe2\x96\x91", "176"},
    {"\xe2\x82\xac", ""},
    {"\xe2\x98\xba", ""},
    {"\xc2\x85", ""},
    {"\xff"
     "a",
     "97"},
    {"\xc0\x80", ""},
    {"\xe0\x80\x80", ""},
    {"\xed\xa0\x80", ""},
    {"\xf4\x90\x80\x80", ""},
    {"\xc3", ""},
    {"\xc3"
     "a",
     "97"},
    // Several inputs in one read.
    {"\033[A\033[B\033l\r", "0:72 0:80 0:38 13"},
    {"a\033[<0;3;2M\033[<0;3;2mb", "97 press0@3,2 release0@3,2 98"},
};

TEST(DecodeTerminalInput, KeysAndMouseReports) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(decodeAll(c.bytes), c.decoded);
  }
}

TEST(DecodeTerminalInput, BytesArrivingOneAtATimeDecodeTheSame) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(decodeByteByByte(c.bytes), c.decoded);
  }
}

TEST(DecodeTerminalInput, ASequenceCutOffWaitsWhileMoreMayCome) {
  struct Waiting {
    std::string_view bytes;
    const char* decoded;
    std::string_view kept;  // left for the next call, whole
  };
  const Waiting kWaiting[] = {
      {"\033", "", "\033"},
      {"a\033", "97", "\033"},
      {"\033[", "", "\033["},
      {"\033[21;3", "", "\033[21;3"},
      {"\033[M!", "", "\033[M!"},
      {"\033[<0;3", "", "\033[<0;3"},
      {"\033O", "", "\033O"},
      {"\033\033", "", "\033\033"},
      {"\033\033[2", "", "\033\033[2"},
      {"\xc3", "", "\xc3"},
      {"\033\xe2\x82", "", "\033\xe2\x82"},
      {"\033[A\033[", "0:72", "\033["},
  };
  for (const Waiting& c : kWaiting) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    std::vector<TerminalInput> out;
    const size_t used = decodeTerminalInput(bytesOf(c.bytes), true, TextEncoding::utf8, out);
    EXPECT_EQ(render(out), c.decoded);
    EXPECT_EQ(c.bytes.substr(used), c.kept);
  }
}

// The locale's encoding is read through the C library in the current
// locale (Latin-1 and ISO-8859-15 terminals are tried end to end, under
// locales the test builds); C and POSIX mean UTF-8.
TEST(DecodeTerminalInput, TextInTheLocalesEncoding) {
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  resetHostEncodingForTests();
  EXPECT_EQ(localeTextEncoding(), TextEncoding::utf8);
  EXPECT_EQ(decodeAll("a\xe9"
                      "b",
                      TextEncoding::locale),
            "97 98");  // no character in ASCII
  if (std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr) {
    resetHostEncodingForTests();
    EXPECT_EQ(localeTextEncoding(), TextEncoding::utf8);
    EXPECT_EQ(decodeAll("\xc3\xa9\xc2\xbd", TextEncoding::locale), "130 171");
    EXPECT_EQ(decodeAll("\033\xc3\xa9"
                        "a",
                        TextEncoding::locale),
              "97");
    std::vector<TerminalInput> out;
    EXPECT_EQ(decodeTerminalInput(bytesOf("a\xc3"), true, TextEncoding::locale, out), 1u);
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  resetHostEncodingForTests();
}

}  // namespace decoder

// ---- The mouse driver's view of the reports.

namespace tracker {

using Kind = MouseReport::Kind;
MouseReport report(Kind kind, uint8_t button, uint16_t column, uint16_t row) {
  MouseReport r;
  r.kind = kind;
  r.button = button;
  r.column = column;
  r.row = row;
  return r;
}

TEST(MouseTracker, PositionInDriverUnitsKnownFromTheFirstReport) {
  MouseTracker m;
  EXPECT_FALSE(m.read().positionKnown);
  m.apply(report(Kind::motion, 3, 41, 16));
  const MouseReading r = m.read();
  EXPECT_TRUE(r.positionKnown);
  EXPECT_EQ(r.x, 320);
  EXPECT_EQ(r.y, 120);
  EXPECT_EQ(r.buttons, 0);
  m.apply(report(Kind::wheel, 0, 1, 1));  // a wheel moves the pointer, presses nothing
  EXPECT_EQ(m.read().x, 0);
  EXPECT_EQ(m.read().buttons, 0);
  m.apply(report(Kind::motion, 3, 60000, 60000));
  EXPECT_EQ(m.read().x, 65528) << "the largest position, not a wrapped one";
  m.setPosition(8, 16);  // the reference only, till the next report
  EXPECT_EQ(m.read().x, 8);
  EXPECT_TRUE(m.read().positionKnown);
}

TEST(MouseTracker, AClickBetweenTwoReadingsIsSeenOnce) {
  MouseTracker m;
  m.apply(report(Kind::press, 0, 3, 2));
  m.apply(report(Kind::release, 0, 3, 2));
  EXPECT_EQ(m.read().buttons, 1);
  EXPECT_EQ(m.read().buttons, 0);
  // The right button, released by an X10 report that names no button.
  m.apply(report(Kind::press, 2, 3, 2));
  m.apply(report(Kind::release, 3, 3, 2));
  EXPECT_EQ(m.read().buttons, 2);
  EXPECT_EQ(m.read().buttons, 0);
  // Two clicks (and the middle button's, which is not counted) before one
  // reading: the buttons show down once, the presses count two.
  for (const uint8_t button : {0, 1, 0}) {
    m.apply(report(Kind::press, button, 3, 2));
    m.apply(report(Kind::release, button, 3, 2));
  }
  const MouseReading both = m.read();
  EXPECT_EQ(both.buttons, 1);
  EXPECT_EQ(both.presses, 2);
  EXPECT_EQ(m.read().presses, 0);
}

TEST(MouseTracker, AButtonHeldStaysDownUntilReleased) {
  MouseTracker m;
  m.apply(report(Kind::press, 0, 3, 2));
  EXPECT_EQ(m.read().buttons, 1);
  m.apply(report(Kind::motion, 0, 5, 2));
  EXPECT_EQ(m.read().buttons, 1);
  m.apply(report(Kind::press, 2, 5, 2));
  EXPECT_EQ(m.read().buttons, 3);
  m.apply(report(Kind::release, 0, 5, 2));
  EXPECT_EQ(m.read().buttons, 2);
  m.apply(report(Kind::release, 3, 5, 2));
  EXPECT_EQ(m.read().buttons, 0);
  // The middle button is not looked at; a release before its press is read
  // keeps the press, a press after the release counts again.
  m.apply(report(Kind::press, 1, 5, 2));
  EXPECT_EQ(m.read().buttons, 0);
  m.apply(report(Kind::press, 0, 5, 2));
  m.apply(report(Kind::release, 0, 5, 2));
  m.apply(report(Kind::press, 0, 5, 2));
  EXPECT_EQ(m.read().buttons, 1);
  EXPECT_EQ(m.read().buttons, 1);
  m.releaseButtons();
  EXPECT_EQ(m.read().buttons, 0);
}

}  // namespace tracker

}  // namespace
}  // namespace platform
