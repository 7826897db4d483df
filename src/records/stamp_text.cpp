#include "records/stamp_text.h"

#include <cstdio>

#include "platform/calendar.h"

namespace records {

namespace {

bool digitsAt(std::string_view text, size_t at, size_t count, int& value) {
  value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

bool parseStampText(std::string_view t, StampValue& s) {
  if (t.size() != 19 || t[4] != '-' || t[7] != '-' || (t[10] != ' ' && t[10] != 'T') ||
      t[13] != ':' || t[16] != ':')
    return false;
  StampValue v;
  if (!digitsAt(t, 0, 4, v.year) || !digitsAt(t, 5, 2, v.month) || !digitsAt(t, 8, 2, v.day) ||
      !digitsAt(t, 11, 2, v.hour) || !digitsAt(t, 14, 2, v.minute) || !digitsAt(t, 17, 2, v.second))
    return false;
  if (!platform::realDate(v.year, v.month, v.day) ||
      !platform::realTime(v.hour, v.minute, v.second))
    return false;
  s = v;
  return true;
}

std::string stampText(const StampValue& s) {
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", s.year, s.month, s.day, s.hour,
                s.minute, s.second);
  return text;
}

StampValue logOnValue(const LogRecord& r) {
  return {r.logOnYear, r.logOnMonth, r.logOnDay, r.logOnHour, r.logOnMinute, r.logOnSecond};
}

StampValue logOffValue(const LogRecord& r) {
  return {r.logOffYear, r.logOffMonth, r.logOffDay, r.logOffHour, r.logOffMinute, r.logOffSecond};
}

void setLogOn(LogRecord& r, const StampValue& s) {
  r.logOnYear = static_cast<uint16_t>(s.year);
  r.logOnMonth = static_cast<uint8_t>(s.month);
  r.logOnDay = static_cast<uint8_t>(s.day);
  r.logOnHour = static_cast<uint8_t>(s.hour);
  r.logOnMinute = static_cast<uint8_t>(s.minute);
  r.logOnSecond = static_cast<uint8_t>(s.second);
}

void setLogOff(LogRecord& r, const StampValue& s) {
  r.logOffYear = static_cast<uint16_t>(s.year);
  r.logOffMonth = static_cast<uint8_t>(s.month);
  r.logOffDay = static_cast<uint8_t>(s.day);
  r.logOffHour = static_cast<uint8_t>(s.hour);
  r.logOffMinute = static_cast<uint8_t>(s.minute);
  r.logOffSecond = static_cast<uint8_t>(s.second);
}

}  // namespace records
