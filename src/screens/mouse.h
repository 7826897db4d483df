// The mouse through the driver: detection, reset and reads.
#pragma once
#include <cstdint>

#include "platform/process_state.h"

namespace screens {

using platform::mouse;
using platform::MouseState;
// The second press of a double click follows the first by less than this.
inline constexpr int64_t kDoubleClickMs = 500;

void initMouse();  // and, when present, the last position := the current one
struct MouseRead {
  uint16_t x, y;
  bool left, both, right;
  bool pressed = false;  // a button went down since the reading before
  bool known = false;    // the driver has told where the pointer is
  bool anyButton() const { return left || right || both; }
  // The character cell under the pointer, from 1.
  int column() const { return x / 8 + 1; }
  int row() const { return y / 8 + 1; }
};
// The first position the driver tells becomes the last position, so that
// it is never taken for a movement.
MouseRead readMouse();
void setMousePosition(uint16_t x, uint16_t y);
// A key or a click ends the wait; the second press of the double click that
// led here does not.
void waitForKeyOrClick();

}  // namespace screens
