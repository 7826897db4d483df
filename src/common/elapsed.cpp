/*
 * Turns calendar dates into day numbers, so that two stamps can be subtracted as seconds across
 * midnight, month ends and leap days.
 */
#include "common/elapsed.h"

namespace common {

int64_t daysFromCivil(int year, int month, int day) {
  // Years start on 1 March, so that the leap day ends a year.
  const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
  // Division truncates toward zero, so year -1 is shifted to -400 and lands in era -1, which keeps
  // yearOfEra within 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yearOfEra = y - era * 400;
  // For 1 April, (153 * 1 + 2) / 5 = 31, the days of March.
  const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra;
}

int64_t elapsedSecondsAtLogOff(const records::LogRecord& record) {
  const int64_t days = daysFromCivil(record.logOffYear, record.logOffMonth, record.logOffDay) -
                       daysFromCivil(record.logOnYear, record.logOnMonth, record.logOnDay);
  return days * 86400 + (record.logOffHour - record.logOnHour) * 3600 +
         (record.logOffMinute - record.logOnMinute) * 60 +
         (record.logOffSecond - record.logOnSecond);
}

}  // namespace common
