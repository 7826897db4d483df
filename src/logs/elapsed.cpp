#include "logs/elapsed.h"

#include "platform/calendar.h"

namespace logs {

int64_t elapsedSecondsAtLogOff(const records::LogRecord& record) {
  const int64_t days =
      platform::daysFromCivil(record.logOffYear, record.logOffMonth, record.logOffDay) -
      platform::daysFromCivil(record.logOnYear, record.logOnMonth, record.logOnDay);
  return days * 86400 + (record.logOffHour - record.logOnHour) * 3600 +
         (record.logOffMinute - record.logOnMinute) * 60 +
         (record.logOffSecond - record.logOnSecond);
}

}  // namespace logs
