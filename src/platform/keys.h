// PC key codes by name and by terminal, one table each.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace platform {

// "F10" -> {0, 68}, "Enter" -> {13}, "AltL" -> {0, 38}; empty when unknown.
std::vector<uint8_t> pcKeyByName(std::string_view name);
// The scan code of ALT with a letter (either case); 0 for anything else.
uint8_t altScanCode(char letter);

// A mouse report of the terminal (X10, SGR or urxvt form), in cells from 1.
struct MouseReport {
  enum class Kind : uint8_t { press, release, motion, wheel };
  Kind kind = Kind::motion;
  uint8_t button = 0;  // 0 left, 1 middle, 2 right, 3 not named (an X10 release)
  uint16_t column = 1, row = 1;
};

// One input of the terminal: a PC key (one byte, or 0 and a scan code) or a
// mouse report.
struct TerminalInput {
  bool isMouse = false;
  uint8_t key[2] = {0, 0};
  uint8_t keyLength = 0;
  MouseReport mouse;
};

// How the terminal's text is encoded: UTF-8, or the encoding of the locale
// (LC_CTYPE) the program runs in.
enum class TextEncoding : uint8_t { utf8, locale };
// The encoding a terminal of this locale sends, the one of host names
// (host_names.h): the locale's own, and UTF-8 under C and POSIX.
TextEncoding localeTextEncoding();
// One character of the locale's encoding from the bytes: its length, 0 when
// it is cut off at the end, -1 when the bytes are no character.
int localeCharacter(std::span<const uint8_t> bytes, char32_t& u);

// Turns the bytes a terminal sent into PC keys and mouse reports, whatever
// TERM says: the xterm CSI and SS3 forms of the cursor and function keys,
// ESC and a key for ALT, text in the encoding given, in code page 437. An ESC that begins a
// sequence is never the Escape key; ALT chords the PC has no code for, unknown sequences and
// characters outside code page 437 give nothing. With moreMayCome, a sequence cut off at the end is
// left for the next call; otherwise it is taken as it stands (a lone ESC is Escape, a cut-off
// sequence is dropped). Returns the bytes used.
size_t decodeTerminalInput(std::span<const uint8_t> bytes, bool moreMayCome, TextEncoding encoding,
                           std::vector<TerminalInput>& out);

// The mouse driver's view kept from the terminal's reports: the position in
// driver units (8 per cell, from 0), the left and right buttons. A press and
// its release that both come between two readings still show the button
// down once, so that no click is lost.
struct MouseTracker {
  void apply(const MouseReport& report);
  MouseReading read();  // what the driver reports now
  void setPosition(uint16_t x, uint16_t y);
  void releaseButtons();

 private:
  MouseReading state_{0, 0, 0, 0, false};
  uint16_t unseenPress_ = 0, releaseLater_ = 0;
};

}  // namespace platform
