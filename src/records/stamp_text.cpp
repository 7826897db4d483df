#include "records/stamp_text.h"

#include <cstdio>

#include "platform/calendar.h"
#include "platform/text_parts.h"

namespace records {

namespace {

bool digitsAt(std::string_view text, size_t at, size_t count, int& value) {
  const std::optional<long long> digits = platform::parseDecimal(text.substr(at, count));
  if (digits) value = static_cast<int>(*digits);
  return digits.has_value();
}

}  // namespace

bool parseStampText(std::string_view t, platform::Stamp& s) {
  if (t.size() != 19 || t[4] != '-' || t[7] != '-' || (t[10] != ' ' && t[10] != 'T') ||
      t[13] != ':' || t[16] != ':')
    return false;
  platform::Stamp v;
  if (!digitsAt(t, 0, 4, v.year) || !digitsAt(t, 5, 2, v.month) || !digitsAt(t, 8, 2, v.day) ||
      !digitsAt(t, 11, 2, v.hour) || !digitsAt(t, 14, 2, v.minute) || !digitsAt(t, 17, 2, v.second))
    return false;
  if (!platform::realDate(v.year, v.month, v.day) ||
      !platform::realTime(v.hour, v.minute, v.second))
    return false;
  s = v;
  return true;
}

std::string stampText(const platform::Stamp& s) {
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", s.year, s.month, s.day, s.hour,
                s.minute, s.second);
  return text;
}

}  // namespace records
