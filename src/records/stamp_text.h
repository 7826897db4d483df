// A stamp of a LogRecord as text, "2026-12-20 09:00:00", and back: the form
// the command lines take ("T" between the date and the time as well) and
// show.
#pragma once
#include <string>
#include <string_view>

#include "records/log_record.h"

namespace records {

struct StampValue {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  auto operator<=>(const StampValue&) const = default;
};
// false for anything but a real date and time in one of the two forms.
bool parseStampText(std::string_view text, StampValue& stamp);
// The stored fields as they are, also when they are no real date.
std::string stampText(const StampValue& stamp);
StampValue logOnValue(const LogRecord& record);
StampValue logOffValue(const LogRecord& record);
void setLogOn(LogRecord& record, const StampValue& stamp);
void setLogOff(LogRecord& record, const StampValue& stamp);

}  // namespace records
