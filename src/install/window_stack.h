// INSTALL's stack of framed windows: each saves the screen under it, the one
// on top has a double frame and its title attribute, the others a single
// frame, and closing a window gives back the screen and console state below.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "install/video.h"

namespace install {

// The open windows, the top one last: the installer's own, handed to every
// step that opens or closes one.
struct WindowStack {
  struct Node {
    WindowState state;  // the console as it was below this window
    std::string title;
    uint8_t titleAttr = 0, frameAttr = 0;
    std::vector<uint8_t> buffer;  // the cells under the outer rectangle
  };
  std::vector<Node> nodes;
};

// x1..x2, y1..y2: absolute 1-based screen columns and rows of the outer
// rectangle, frame included. The title is cut to 63 characters.
void openWindow(WindowStack& windows, int x1, int y1, int x2, int y2, std::string_view title,
                uint8_t titleAttr, uint8_t frameAttr);
void closeWindow(WindowStack& windows);  // nothing when no window is open
void closeAllWindows(WindowStack& windows);
void setWindowActive(WindowStack& windows, bool active);
int windowCount(const WindowStack& windows);

// The installer's windows: a colour number (0 outside colour mode 3) gives a
// title attribute of 0x70 + colour and a frame of colour x 16 + 7; the
// interior is cleared in light grey on black.
void openInstallWindow(WindowStack& windows, int x, int y, int width, int height, int colour,
                       std::string_view title);

}  // namespace install
