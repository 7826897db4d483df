// Money for billing, exact: amounts are whole numbers of the currency's
// minor unit (cents for decimals 2), never floating point. An entry's
// amount is its billed seconds times the rate per hour over 3600, rounded
// half up; a bill's total is the sum of its rounded entry amounts and tax is
// rounded half up once on that total.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace billing {

// A total beyond this many minor units is an error.
inline constexpr int64_t kMoneyLimit = 1'000'000'000'000'000;

struct BillingRules {
  int increment = 0;  // minutes; 0 bills to the second
  int minimum = 0;    // minutes billed at least per entry
};
// The time billed for an entry of `seconds`: rounded up to whole
// increments, then raised to the minimum (not rounded again); an entry of 0
// seconds or less bills nothing.
int64_t billedSeconds(int64_t seconds, const BillingRules& rules);

// billed seconds x rate (minor units per hour) / 3600, rounded half up;
// false when the amount passes kMoneyLimit.
[[nodiscard]] bool entryAmount(int64_t billed, int64_t ratePerHour, int64_t& amount);
// total x basis points / 10000 (19% is 1900), rounded half up.
int64_t taxAmount(int64_t total, int basisPoints);
// total += amount; false when it passes kMoneyLimit.
[[nodiscard]] bool addMoney(int64_t& total, int64_t amount);

// "1234.50" for 123450 with 2 decimals; a minus sign for a negative amount.
std::string formatMoney(int64_t minor, int decimals);
// The same with a comma between thousands, for a bill to be read:
// "1,234.50".
std::string formatAmount(int64_t minor, int decimals);
// "19" or "7.25" for basis points.
std::string formatPercent(int basisPoints);
// Decimal digits with at most `decimals` places ("85", "85.5", "85.00") as
// minor units; false for anything else or beyond `limit` minor units.
[[nodiscard]] bool parseMoney(std::string_view text, int decimals, int64_t limit, int64_t& minor);

}  // namespace billing
