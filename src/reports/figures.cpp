/*
 * Turns seconds, shares and counts into printed text, with times kept in whole numbers so that no
 * float rounds them. Times below zero print as zero. formatHours is putHours into a local buffer;
 * a caller of putHours brings its own, large enough, as no size is checked.
 */
#include "reports/figures.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/cp437.h"
#include "reports/csv.h"
#include "reports/report.h"

namespace reports {

std::string formatHms(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  char text[40];
  std::snprintf(text, sizeof text, "%" PRId64 ":%02d:%02d", seconds / 3600,
                static_cast<int>(seconds % 3600 / 60), static_cast<int>(seconds % 60));
  return text;
}

char* putHours(char* at, int64_t seconds, int decimals) {
  if (seconds < 0) seconds = 0;
  int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  // Integer rounding, so that 0.005 h is never shown as 0.00 by a float's error.
  const int64_t units = (seconds * scale + 1800) / 3600;
  at = putNumber(at, units / scale);
  if (decimals == 0) return at;
  *at++ = '.';
  int64_t fraction = units % scale;
  // Filled from the last place back, which keeps leading zeros: 50724 s with 2 decimals are 1409
  // units, 14 and a fraction of 9, written 14.09.
  for (int i = decimals - 1; i >= 0; --i) {
    at[i] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  return at + decimals;
}

std::string formatHours(int64_t seconds, int decimals) {
  char text[40];
  return std::string(text, putHours(text, seconds, decimals));
}

std::string formatShare(int64_t part, int64_t all) {
  // Goes through the totals of a scan so that the share is computed as the TOTAL line's is.
  logs::ScanTotals totals;
  totals.allTime = all;
  totals.matchedTime = part;
  const double share = logs::sharePercent(totals);
  char text[40];
  std::snprintf(text, sizeof text, "%.4f", share);
  return text;
}

std::string entriesText(uint64_t count) {
  return std::to_string(count) + (count == 1 ? " entry" : " entries");
}

void appendCp437ForTerminal(std::string& out, std::string_view cp437, bool utf8) {
  if (utf8) {
    appendCp437AsUtf8(out, reinterpret_cast<const uint8_t*>(cp437.data()), cp437.size());
    return;
  }
  for (char c : cp437) out += platform::cp437ToAscii(static_cast<uint8_t>(c));
}

}  // namespace reports
