// Keyboard, line input, speaker and pauses, as the BIOS and DOS give them.
// Keys come as the PC delivers them: an ordinary key is its code page 437
// code, an extended key is 0 followed by its scan code.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace platform {

namespace key {
inline constexpr uint8_t kCtrlC = 3, kBackspace = 8, kTab = 9, kReturn = 13, kEscape = 27;
// Second codes of extended keys.
inline constexpr uint8_t kUp = 72, kDown = 80, kLeft = 75, kRight = 77;
inline constexpr uint8_t kF10 = 68, kAltF10 = 113, kAltL = 38, kShiftTab = 15;
}  // namespace key

void showScreen();   // draws the screen model now (before a long step)
int64_t steadyMs();  // milliseconds that only go forward, for the time between events
bool keyPressed();   // a key is waiting; shows the screen first
uint8_t readKey();   // waits; shows the screen first
// One key for a one-letter answer: an extended key is read whole and gives
// 0, so that its second code cannot answer anything later.
uint8_t readAnswerKey();

// Reads a line with echo at the cursor: Backspace erases, Return ends (and
// moves to the next line), at most maxLength characters are taken.
std::string readLine(int maxLength);
// The same, but ESC or Ctrl-C (byte 3) leaves it: false, nothing taken.
bool readLineOrLeave(int maxLength, std::string& line);

struct Tone {
  int hertz;
  int milliseconds;
};
// A terminal cannot play tones: a tune rings the bell once.
void playTones(std::span<const Tone> tones);
void bell();
void delayMs(int milliseconds);

// The mouse driver's view (8 units per cell; buttons bit 0 left, bit 1 right).
struct MouseReading {
  uint16_t x = 0, y = 0;
  uint16_t buttons = 0;
  uint16_t presses = 0;  // reported since the last reading (0: not counted)
  // A terminal tells where the pointer is only once it moves or clicks.
  bool positionKnown = true;
};
bool mouseDriverPresent();
int mouseButtonCount();
MouseReading readMouseDriver();
void setMouseDriverPosition(uint16_t x, uint16_t y);

}  // namespace platform
