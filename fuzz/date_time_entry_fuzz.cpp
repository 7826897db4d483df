// The typed date and time of the system date and time entry, normalised to
// the fixed forms mm-dd-yy and hh:mm:ss before they are read.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_check.h"
#include "screens/date_time_entry.h"

namespace {

void checkAnyText(const std::string& text) {
  const platform::Stamp date = screens::parseTypedDate(text);
  FUZZ_CHECK(date.month >= 0 && date.month <= 999999);
  FUZZ_CHECK(date.day >= 0 && date.day <= 999999);
  // No year (0), a two-digit one placed in 1980 to 2079, or four digits.
  FUZZ_CHECK(date.year >= 0 && date.year <= 9999);
  const platform::Stamp time = screens::parseTypedTime(text);
  FUZZ_CHECK(time.hour >= 0 && time.hour <= 99);
  FUZZ_CHECK(time.minute >= 0 && time.minute <= 99);
  FUZZ_CHECK(time.second >= 0 && time.second <= 99);
}

// A real date and time, typed in the forms a person would use, reads back
// as itself.
void checkTypedForms(const uint8_t* b) {
  const int month = 1 + b[0] % 12, day = 1 + b[1] % 28, year = 1980 + b[2] % 100;
  const int hour = b[3] % 24, minute = b[4] % 60, second = b[5] % 60;
  const char separator = "-/. "[b[6] % 4];
  char text[64];
  struct Form {
    const char* format;
    bool wholeYear;
  };
  for (const Form form :
       {Form{"%d%c%d%c%02d", false}, Form{"%02d%c%02d%c%02d", false}, Form{"%d%c%d%c%04d", true}}) {
    std::snprintf(text, sizeof text, form.format, month, separator, day, separator,
                  form.wholeYear ? year : year % 100);
    const platform::Stamp date = screens::parseTypedDate(text);
    FUZZ_CHECK(date.month == month && date.day == day && date.year == year);
  }
  std::snprintf(text, sizeof text, "%d:%d:%d", hour, minute, second);
  platform::Stamp time = screens::parseTypedTime(text);
  FUZZ_CHECK(time.hour == hour && time.minute == minute && time.second == second);
  std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
  time = screens::parseTypedTime(text);
  FUZZ_CHECK(time.hour == hour && time.minute == minute && time.second == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  checkAnyText(std::string(reinterpret_cast<const char*>(data), size));
  if (size >= 7) checkTypedForms(data);
  return 0;
}
