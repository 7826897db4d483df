/*
 * Gives out references to process-wide records, each constructed on first call, so static
 * initialization order cannot expose an unbuilt one.
 */
#include "platform/process_state.h"

namespace platform {

Display& display() {
  static Display state;
  return state;
}

MouseState& mouse() {
  static MouseState state;
  return state;
}

Directories& directories() {
  static Directories state;
  return state;
}

SuiteLock& suiteLock() {
  static SuiteLock state;
  return state;
}

}  // namespace platform
