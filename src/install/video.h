// INSTALL's direct video: characters, frames and saved screen areas written
// straight into the screen's cells, clipped to the console's current window.
// Positions are 1-based and relative to the current window.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace install {

// The console state a window saves: its corners (0-based screen columns and
// rows), the cursor (1-based, relative to it) and the text attribute.
struct WindowState {
  uint8_t left = 0, top = 0, right = 79, bottom = 24;
  uint8_t cursorX = 1, cursorY = 1;
  uint8_t attr = 7;
};

// Top-left, top, top-right, left, right, bottom-left, bottom, bottom-right.
using FrameChars = std::array<uint8_t, 8>;
inline constexpr FrameChars kSingleFrame = {218, 196, 191, 179, 179, 192, 196, 217};
inline constexpr FrameChars kDoubleFrame = {201, 205, 187, 186, 186, 200, 205, 188};

// For a CGA adapter, whose screen memory shows interference unless each
// cell is stored during a horizontal retrace: every cell stored on its own
// and shown. A terminal is never one.
inline constexpr bool kSnowCheck = false;

WindowState saveState();
void restoreState(const WindowState& state);

void writeString(int x, int y, std::string_view text, uint8_t attr);
void writeRepeated(int x, int y, int count, uint8_t ch, uint8_t attr);
// The cells of the current window, row by row from the top: a character
// byte and an attribute byte each.
std::vector<uint8_t> readWindow();
void writeWindow(const std::vector<uint8_t>& buffer);
int windowBytes();

// A frame around the current window's edge with the title centred in its
// top edge (cut to the width less 2); the window becomes the interior.
void drawFrame(std::string_view title, const FrameChars& chars, uint8_t titleAttr,
               uint8_t frameAttr);
// The window one cell larger on every side: the inverse of drawFrame's
// shrinking. Nothing is drawn.
void removeFrame();

}  // namespace install
