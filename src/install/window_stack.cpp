/*
 * Keeps the open windows in a vector, the top one last. Opening saves the console state and the
 * cells about to be covered; closing puts both back in reverse order. While a window is open, the
 * console's window is the interior of the top one, so each redraw or close first widens it with
 * removeFrame.
 */
#include "install/window_stack.h"

#include <string>
#include <vector>

#include "install/video.h"
#include "platform/screen.h"

namespace install {

namespace {

struct WindowNode {
  WindowState state;  // the console as it was below this window
  std::string title;
  uint8_t titleAttr = 0, frameAttr = 0;
  std::vector<uint8_t> buffer;  // the cells under the outer rectangle
};

std::vector<WindowNode>& stack() {
  static std::vector<WindowNode> windows;
  return windows;
}

constexpr size_t kTitleCapacity = 63;

}  // namespace

int windowCount() {
  return static_cast<int>(stack().size());
}

void setWindowActive(bool active) {
  if (stack().empty()) return;
  const WindowNode& top = stack().back();
  // Redrawing the frame leaves the cursor where the window's text had it.
  const WindowState inside = saveState();
  // drawFrame draws on the edge of the current window, so the interior must grow back to the outer
  // rectangle first.
  removeFrame();
  if (active) {
    drawFrame(top.title, kDoubleFrame, top.titleAttr, top.frameAttr);
  } else {
    drawFrame(top.title, kSingleFrame, top.frameAttr, top.frameAttr);
  }
  restoreState(inside);
}

void openWindow(int x1, int y1, int x2, int y2, std::string_view title, uint8_t titleAttr,
                uint8_t frameAttr) {
  // Before the cells are read, so the buffer holds the lower window's single frame; closeWindow
  // puts that back and then redraws it double.
  setWindowActive(false);
  WindowNode node;
  node.state = saveState();
  node.title = std::string(title.substr(0, kTitleCapacity));
  node.titleAttr = titleAttr;
  node.frameAttr = frameAttr;
  platform::window(x1, y1, x2, y2);
  // The cells must be read before drawFrame overwrites the edge.
  node.buffer = readWindow();
  drawFrame(node.title, kDoubleFrame, titleAttr, frameAttr);
  stack().push_back(std::move(node));
}

void closeWindow() {
  if (stack().empty()) return;
  removeFrame();
  writeWindow(stack().back().buffer);
  restoreState(stack().back().state);
  stack().pop_back();
  setWindowActive(true);
}

void closeAllWindows() {
  while (!stack().empty()) closeWindow();
}

void openInstallWindow(int x, int y, int width, int height, int colour, std::string_view title) {
  // Colour 0 makes the title 0x70 and the frame 0x07.
  if (platform::screen().videoMode != 3) colour = 0;
  openWindow(x, y, x + width - 1, y + height - 1, title, static_cast<uint8_t>(0x70 + colour),
             static_cast<uint8_t>(colour * 16 + 7));
  platform::textAttr(7);
  platform::clrScr();
}

}  // namespace install
