/*
 * Counts whole calendar days first and then adds the signed time-of-day differences: 23:00 to 0:10
 * the next day is 86400 - 82800 + 600 = 4200.
 */
#include "logs/elapsed.h"

#include "platform/calendar.h"

namespace logs {

int64_t elapsedSecondsAtLogOff(const records::LogRecord& record) {
  const int64_t days =
      platform::daysFromCivil(record.logOff.year, record.logOff.month, record.logOff.day) -
      platform::daysFromCivil(record.logOn.year, record.logOn.month, record.logOn.day);
  return days * 86400 + (record.logOff.hour - record.logOn.hour) * 3600 +
         (record.logOff.minute - record.logOn.minute) * 60 +
         (record.logOff.second - record.logOn.second);
}

}  // namespace logs
