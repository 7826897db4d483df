#include "screens/mouse.h"

#include "platform/console.h"

namespace screens {

void initMouse() {
  MouseState& m = mouse();
  m.mousePresent = platform::mouseDriverPresent();
  if (!m.mousePresent) return;
  m.mouseButtons = platform::mouseButtonCount();
  m.positionKnown = false;
  const MouseRead position = readMouse();
  m.mouseLastX = position.x;
  m.mouseLastY = position.y;
}

MouseRead readMouse() {
  if (!mouse().mousePresent) return {0, 0, false, false, false, false, false};
  const platform::MouseReading r = platform::readMouseDriver();
  MouseState& m = mouse();
  if (r.positionKnown && !m.positionKnown) {
    m.positionKnown = true;
    m.mouseLastX = r.x;
    m.mouseLastY = r.y;
  }
  // Only the left and right buttons count; a middle button is not looked at.
  const bool left = (r.buttons & 1) != 0;
  const bool right = (r.buttons & 2) != 0;
  // Two clicks between two readings show the buttons down at both: the
  // terminal's count of presses tells the second one.
  const bool pressed =
      (r.presses > 0 && (r.buttons & 3) != 0) || ((left || right) && !m.buttonsDown);
  m.buttonsDown = left || right;
  if (pressed) m.lastPressMs = platform::steadyMs();
  return {r.x, r.y, left, left && right, right, pressed, m.positionKnown};
}

void setMousePosition(uint16_t x, uint16_t y) {
  if (mouse().mousePresent) platform::setMouseDriverPosition(x, y);
}

void waitForKeyOrClick() {
  if (!mouse().mousePresent) {
    (void)platform::readKey();
    return;
  }
  // The press that chose what is now shown, if any.
  const int64_t opened = mouse().lastPressMs;
  // keyPressed waits a little for a key, which paces both loops.
  for (;;) {
    if (platform::keyPressed()) {
      // An extended key leaves its second code waiting.
      (void)platform::readKey();
      return;
    }
    // A button still held from the click before ends nothing, nor does the
    // second press of a double click whose first press led here.
    if (!readMouse().pressed) continue;
    if (opened < 0 || mouse().lastPressMs - opened >= kDoubleClickMs) break;
    while (readMouse().anyButton()) (void)platform::keyPressed();
  }
  // One press ends one wait: the button must be let go first.
  while (readMouse().anyButton()) (void)platform::keyPressed();
}

}  // namespace screens
