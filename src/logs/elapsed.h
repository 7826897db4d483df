// Elapsed time between a record's two stamps: one rule for the whole suite.
#pragma once
#include <cstdint>

#include "platform/calendar.h"
#include "records/log_record.h"

namespace logs {

using platform::daysFromCivil;
// The true number of seconds from the log-on stamp to the log-off stamp,
// counting calendar days; zero or negative when the clock went back.
int64_t elapsedSecondsAtLogOff(const records::LogRecord& record);

}  // namespace logs
