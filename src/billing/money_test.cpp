#include "billing/money.h"

#include <gtest/gtest.h>

namespace billing {
namespace {

// Entries of 1 s, 59 s, 6 min 1 s and 8 h at 85.00 an hour, by increment;
// amounts worked out by hand as billed seconds x 8500 / 3600, half up.
TEST(MoneyTest, IncrementsRoundEachEntryUpThenPriceItHalfUp) {
  struct Case {
    int increment, minimum;
    int64_t seconds, billed, cents;
  };
  const Case cases[] = {
      {0, 0, 1, 1, 2},
      {0, 0, 59, 59, 139},
      {0, 0, 361, 361, 852},
      {0, 0, 28800, 28800, 68000},
      {1, 0, 1, 60, 142},
      {1, 0, 59, 60, 142},
      {1, 0, 361, 420, 992},
      {1, 0, 28800, 28800, 68000},
      {6, 0, 1, 360, 850},
      {6, 0, 59, 360, 850},
      {6, 0, 361, 720, 1700},
      {6, 0, 28800, 28800, 68000},
      {15, 0, 1, 900, 2125},
      {15, 0, 59, 900, 2125},
      {15, 0, 361, 900, 2125},
      {15, 0, 28800, 28800, 68000},
      // The minimum after the rounding, not rounded again.
      {6, 15, 1, 900, 2125},
      {6, 15, 361, 900, 2125},
      {6, 15, 901, 1080, 2550},
      {0, 15, 28800, 28800, 68000},
      // No time bills nothing, minimum or not.
      {6, 15, 0, 0, 0},
      {6, 15, -3600, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "increment " << c.increment << " minimum " << c.minimum
                                    << " seconds " << c.seconds);
    const int64_t billed = billedSeconds(c.seconds, BillingRules{c.increment, c.minimum});
    EXPECT_EQ(billed, c.billed);
    int64_t cents = -1;
    ASSERT_TRUE(entryAmount(billed, 8500, cents));
    EXPECT_EQ(cents, c.cents);
  }
}

TEST(MoneyTest, HalfUpAtTheMinorUnitAndOnTheTax) {
  int64_t amount = -1;
  ASSERT_TRUE(entryAmount(1800, 1, amount));  // exactly half a cent
  EXPECT_EQ(amount, 1);
  ASSERT_TRUE(entryAmount(1799, 1, amount));
  EXPECT_EQ(amount, 0);
  EXPECT_EQ(taxAmount(43955, 1900), 8351);  // 8351.45
  EXPECT_EQ(taxAmount(50, 1000), 5);
  EXPECT_EQ(taxAmount(1, 5000), 1);       // 0.5 up
  EXPECT_EQ(taxAmount(10000, 725), 725);  // 7.25%
  EXPECT_EQ(taxAmount(12345, 0), 0);
}

TEST(MoneyTest, ProductsBeyondSixtyFourBitsAreExactAndTheLimitHolds) {
  int64_t amount = 0;
  // 10^10 s at 10^10 minor units an hour: 10^20 wraps 64 bits; exactly
  // 2.78 x 10^16, beyond the limit.
  EXPECT_FALSE(entryAmount(10'000'000'000, 10'000'000'000, amount));
  // 3.6 x 10^18 / 3600 is the limit itself.
  ASSERT_TRUE(entryAmount(400'000'000, 9'000'000'000, amount));
  EXPECT_EQ(amount, kMoneyLimit);
  int64_t total = kMoneyLimit - 1;
  EXPECT_TRUE(addMoney(total, 1));
  EXPECT_FALSE(addMoney(total, 1));
  EXPECT_EQ(total, kMoneyLimit);
}

TEST(MoneyTest, MoneyAndPercentAsText) {
  EXPECT_EQ(formatMoney(123450, 2), "1234.50");
  EXPECT_EQ(formatMoney(5, 2), "0.05");
  EXPECT_EQ(formatMoney(5, 0), "5");
  EXPECT_EQ(formatMoney(12345, 4), "1.2345");
  EXPECT_EQ(formatMoney(-250, 2), "-2.50");
  // A bill's figures: commas between thousands, none in a short one.
  EXPECT_EQ(formatAmount(123450, 2), "1,234.50");
  EXPECT_EQ(formatAmount(99999, 2), "999.99");
  EXPECT_EQ(formatAmount(-123456789, 2), "-1,234,567.89");
  EXPECT_EQ(formatAmount(1000000, 0), "1,000,000");
  EXPECT_EQ(formatAmount(100000000, 4), "10,000.0000");
  EXPECT_EQ(formatPercent(1900), "19");
  EXPECT_EQ(formatPercent(750), "7.5");
  EXPECT_EQ(formatPercent(725), "7.25");
  int64_t minor = 0;
  struct Parse {
    const char* text;
    int decimals;
    bool ok;
    int64_t minor;
  };
  const Parse parses[] = {
      {"85", 2, true, 8500},   {"85.5", 2, true, 8550}, {"85.00", 2, true, 8500},
      {"85.123", 2, false, 0}, {"85.", 2, false, 0},    {".5", 2, false, 0},
      {"-5", 2, false, 0},     {"8 5", 2, false, 0},    {"1e3", 2, false, 0},
      {"85", 0, true, 85},     {"85.1", 0, false, 0},   {"0.0001", 4, true, 1},
  };
  for (const Parse& p : parses) {
    EXPECT_EQ(parseMoney(p.text, p.decimals, 1'000'000'0000, minor), p.ok) << p.text;
    if (p.ok) {
      EXPECT_EQ(minor, p.minor) << p.text;
    }
  }
  EXPECT_FALSE(parseMoney("1000000.01", 2, 100'000'000, minor));
  EXPECT_TRUE(parseMoney("1000000", 2, 100'000'000, minor));
}

}  // namespace
}  // namespace billing
