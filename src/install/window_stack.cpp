/*
 * Stacks framed windows over the console screen. Opening one redraws the window below as inactive,
 * saves the console state and the cells about to be covered, and draws the new frame; closing
 * undoes this and makes the next window active. The outer rectangle is not stored but found again
 * with removeFrame, so the console's current window must be the top window's interior whenever a
 * window is opened or closed.
 */
#include "install/window_stack.h"

#include <string>
#include <vector>

#include "install/video.h"
#include "platform/screen.h"

namespace install {

namespace {

constexpr size_t kTitleCapacity = 63;

}  // namespace

int windowCount(const WindowStack& windows) {
  return static_cast<int>(windows.nodes.size());
}

void setWindowActive(WindowStack& windows, bool active) {
  if (windows.nodes.empty()) return;
  const WindowStack::Node& top = windows.nodes.back();
  // Redrawing the frame leaves the cursor where the window's text had it.
  const WindowState inside = saveState();
  // Widens to the outer rectangle so the new frame lands exactly on the old one.
  removeFrame();
  if (active) {
    drawFrame(top.title, kDoubleFrame, top.titleAttr, top.frameAttr);
  } else {
    drawFrame(top.title, kSingleFrame, top.frameAttr, top.frameAttr);
  }
  restoreState(inside);
}

void openWindow(WindowStack& windows, int x1, int y1, int x2, int y2, std::string_view title,
                uint8_t titleAttr, uint8_t frameAttr) {
  // Done before the cells are read, so the buffer holds the lower window with its single frame.
  // closeWindow therefore has to activate that window again after putting the cells back.
  setWindowActive(windows, false);
  WindowStack::Node node;
  node.state = saveState();
  node.title = std::string(title.substr(0, kTitleCapacity));
  node.titleAttr = titleAttr;
  node.frameAttr = frameAttr;
  platform::window(x1, y1, x2, y2);
  node.buffer = readWindow();
  drawFrame(node.title, kDoubleFrame, titleAttr, frameAttr);
  windows.nodes.push_back(std::move(node));
}

void closeWindow(WindowStack& windows) {
  if (windows.nodes.empty()) return;
  removeFrame();
  // The cells go back while the outer rectangle is still current; restoring the state first would
  // write them into the wrong window.
  writeWindow(windows.nodes.back().buffer);
  restoreState(windows.nodes.back().state);
  windows.nodes.pop_back();
  setWindowActive(windows, true);
}

void closeAllWindows(WindowStack& windows) {
  while (!windows.nodes.empty()) closeWindow(windows);
}

void openInstallWindow(WindowStack& windows, int x, int y, int width, int height, int colour,
                       std::string_view title) {
  if (platform::screen().videoMode != 3) colour = 0;
  openWindow(windows, x, y, x + width - 1, y + height - 1, title,
             static_cast<uint8_t>(0x70 + colour), static_cast<uint8_t>(colour * 16 + 7));
  platform::textAttr(7);
  platform::clrScr();
}

}  // namespace install
