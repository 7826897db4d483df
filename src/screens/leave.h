// What a dialog or a step of a flow gives back: nothing when the flow goes
// on, or the ending of the program, which the flow hands up to its main.
#pragma once
#include <optional>

#include "platform/program.h"

namespace screens {

using Leave = std::optional<platform::Ending>;

}  // namespace screens
