/*
 * Turns seconds into billed time, billed time into minor units, and minor units into text and
 * back, in integers throughout. An entry's seconds go through billedSeconds, whose result
 * entryAmount prices; addMoney sums such amounts and taxAmount works on the sum. No state is kept
 * between calls.
 */
#include "billing/money.h"

#include <algorithm>
#include <cstdio>

#include "platform/text_parts.h"

namespace billing {

namespace {

__extension__ typedef __int128 Wide;

// n / d rounded half up, for n >= 0 and d > 0.
Wide halfUp(Wide n, Wide d) {
  // Adding half the divisor rounds exactly because both divisors used here, 3600 and 10000, are
  // even.
  return (n + d / 2) / d;
}

int64_t power10(int n) {
  int64_t p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

}  // namespace

int64_t billedSeconds(int64_t seconds, const BillingRules& rules) {
  if (seconds <= 0) return 0;
  int64_t billed = seconds;
  if (rules.increment > 0) {
    const int64_t step = int64_t{rules.increment} * 60;
    // Rounds up by integer division: 361 s at 6 minutes is (361 + 359) / 360 = 2 steps, 720 s.
    billed = (seconds + step - 1) / step * step;
  }
  const int64_t minimum = int64_t{rules.minimum} * 60;
  return billed < minimum ? minimum : billed;
}

bool entryAmount(int64_t billed, int64_t ratePerHour, int64_t& amount) {
  amount = 0;
  if (billed <= 0 || ratePerHour <= 0) return true;
  // Seconds of a century at a rate of 10^10 minor units pass 64 bits.
  const Wide exact = halfUp(static_cast<Wide>(billed) * ratePerHour, 3600);
  // Checked while still 128 bits wide, since narrowing first could wrap; on false amount stays 0.
  if (exact > kMoneyLimit) return false;
  amount = static_cast<int64_t>(exact);
  return true;
}

int64_t taxAmount(int64_t total, int basisPoints) {
  if (total <= 0 || basisPoints <= 0) return 0;
  // A total at kMoneyLimit times 10000 is 10^19, more than int64_t holds, hence the wide product.
  return static_cast<int64_t>(halfUp(static_cast<Wide>(total) * basisPoints, 10000));
}

bool addMoney(int64_t& total, int64_t amount) {
  // Subtracting from the limit avoids forming a sum that could overflow; on false total is
  // unchanged.
  if (amount > kMoneyLimit - total) return false;
  total += amount;
  return true;
}

std::string formatMoney(int64_t minor, int decimals) {
  std::string text;
  uint64_t magnitude = static_cast<uint64_t>(minor);
  if (minor < 0) {
    text = "-";
    // Unsigned negation also works for the lowest int64_t, whose positive value has no signed
    // form.
    magnitude = 0 - magnitude;
  }
  const uint64_t scale = static_cast<uint64_t>(power10(decimals));
  char digits[48];
  if (decimals == 0)
    std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(magnitude));
  else
    std::snprintf(digits, sizeof digits, "%llu.%0*llu",
                  static_cast<unsigned long long>(magnitude / scale), decimals,
                  static_cast<unsigned long long>(magnitude % scale));
  return text + digits;
}

std::string formatAmount(int64_t minor, int decimals) {
  const std::string plain = formatMoney(minor, decimals);
  const size_t sign = plain[0] == '-' ? 1 : 0;
  // Without a point find gives npos, which is cut to the length so that the last substr is empty.
  const size_t point = std::min(plain.find('.'), plain.size());
  std::string text = plain.substr(0, sign);
  for (size_t i = sign; i < point; ++i) {
    // A comma goes where a multiple of three digits is left before the point: in 1234.50, before
    // the 2.
    if (i > sign && (point - i) % 3 == 0) text += ',';
    text += plain[i];
  }
  return text + plain.substr(point);
}

std::string formatPercent(int basisPoints) {
  char text[24];
  if (basisPoints % 100 == 0)
    std::snprintf(text, sizeof text, "%d", basisPoints / 100);
  else if (basisPoints % 10 == 0)
    std::snprintf(text, sizeof text, "%d.%d", basisPoints / 100, basisPoints % 100 / 10);
  else
    std::snprintf(text, sizeof text, "%d.%02d", basisPoints / 100, basisPoints % 100);
  return text;
}

bool parseMoney(std::string_view text, int decimals, int64_t limit, int64_t& minor) {
  minor = 0;
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view part =
      point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  // Twelve digits and four decimals stay below 10^16, well inside int64_t.
  if (whole.empty() || whole.size() > 12) return false;
  if (point != std::string_view::npos && (part.empty() || part.size() > size_t(decimals)))
    return false;
  const std::optional<long long> wholeValue = platform::parseDecimal(whole);
  if (!wholeValue) return false;
  int64_t value = *wholeValue;
  for (int i = 0; i < decimals; ++i) {
    int digit = 0;
    if (size_t(i) < part.size()) {
      if (part[size_t(i)] < '0' || part[size_t(i)] > '9') return false;
      digit = part[size_t(i)] - '0';
    }
    // Missing places count as 0: 85.5 with 2 decimals goes 85, 855, 8550.
    value = value * 10 + digit;
  }
  if (value > limit) return false;
  minor = value;
  return true;
}

}  // namespace billing
