/*
 * Keeps one shared instance of each state object, created on first use.
 */
#include "logon/state.h"

#include "logon/flow_internal.h"

namespace logon {

LogOnState& logOn() {
  static LogOnState state;
  return state;
}

LoadProgress& loadProgress() {
  static LoadProgress progress;
  return progress;
}

}  // namespace logon
