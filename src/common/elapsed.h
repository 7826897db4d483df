// Elapsed time between a record's two stamps: one rule for the whole suite.
#pragma once
#include <cstdint>

#include "common/records/log_record.h"

namespace common {

// Days since 1 March of year 0 in the proleptic Gregorian calendar.
int64_t daysFromCivil(int year, int month, int day);
// The true number of seconds from the log-on stamp to the log-off stamp,
// counting calendar days; zero or negative when the clock went back.
int64_t elapsedSecondsAtLogOff(const records::LogRecord& record);

}  // namespace common
