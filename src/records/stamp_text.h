// A stamp of a LogRecord as text, "2026-12-20 09:00:00", and back: the form
// the command lines take ("T" between the date and the time as well) and
// show.
#pragma once
#include <string>
#include <string_view>

#include "platform/stamp.h"

namespace records {

// false for anything but a real date and time in one of the two forms.
bool parseStampText(std::string_view text, platform::Stamp& stamp);
// The stored fields as they are, also when they are no real date.
std::string stampText(const platform::Stamp& stamp);

}  // namespace records
