// INSTALL's stack of framed windows: each saves the screen under it, the one
// on top has a double frame and its title attribute, the others a single
// frame, and closing a window gives back the screen and console state below.
#pragma once
#include <cstdint>
#include <string_view>

namespace install {

// x1..x2, y1..y2: absolute 1-based screen columns and rows of the outer
// rectangle, frame included. The title is cut to 63 characters.
void openWindow(int x1, int y1, int x2, int y2, std::string_view title, uint8_t titleAttr,
                uint8_t frameAttr);
void closeWindow();  // nothing when no window is open
void closeAllWindows();
void setWindowActive(bool active);
int windowCount();

// The installer's windows: a colour number (0 outside colour mode 3) gives a
// title attribute of 0x70 + colour and a frame of colour x 16 + 7; the
// interior is cleared in light grey on black.
void openInstallWindow(int x, int y, int width, int height, int colour, std::string_view title);

}  // namespace install
