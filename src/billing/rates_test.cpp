#include "billing/rates.h"

#include <gtest/gtest.h>

#include <string>

namespace billing {
namespace {

FieldKey key(const char* cp437) {
  FieldKey k;
  EXPECT_TRUE(fieldKeyOf(cp437, k));
  return k;
}

TEST(RatesTest, TheSettingsOfAFile) {
  Rates rates;
  std::string error;
  ASSERT_TRUE(
      parseRates("# the office's rates\n"
                 "currency EUR\n"
                 "increment 6   # minutes\n"
                 "minimum 15\n"
                 "tax 7.25%\n"
                 "from Tallix Consulting\n"
                 "from \"Hauptstra\xC3\x9F"
                 "e 1,  2. OG\"\n"
                 "to BUDGET Budget Office\n"
                 "to \"MY USE\" \"Some One\" Street 2\n"
                 "rate * * 60\n"
                 "rate BUDGET * 85.50\r\n"
                 "rate budget \"M\xC3\xBCller\" 95\n"
                 "\n",
                 "LOGS.RAT", rates, error))
      << error;
  EXPECT_EQ(rates.currency, "EUR");
  EXPECT_EQ(rates.decimals, 2);
  EXPECT_EQ(rates.rules.increment, 6);
  EXPECT_EQ(rates.rules.minimum, 15);
  EXPECT_TRUE(rates.hasTax);
  EXPECT_EQ(rates.taxBasisPoints, 725);
  ASSERT_EQ(rates.from.size(), 2u);
  EXPECT_EQ(rates.from[1],
            "Hauptstra\xC3\x9F"
            "e 1,  2. OG");
  ASSERT_EQ(rates.to.size(), 2u);
  EXPECT_EQ(rates.to[1].lines, std::vector<std::string>{"Some One Street 2"});
  ASSERT_NE(addressOf(rates, key("my use")), nullptr);
  ASSERT_EQ(rates.rates.size(), 3u);
  EXPECT_EQ(rates.rates[1].perHour, 8550);
}

// The most specific line wins; fields match whole, in any case, code page
// 437 letters included (M\x81LLER is the log's MüLLER).
TEST(RatesTest, TheMostSpecificLinePricesAnEntry) {
  Rates rates;
  std::string error;
  ASSERT_TRUE(
      parseRates("rate * * 10\nrate BUDGET * 20\nrate * ANN 30\nrate BUDGET ANN 40\n"
                 "rate budget \"M\xC3\xBCller\" 50\n",
                 "r", rates, error))
      << error;
  struct Case {
    const char* use;
    const char* name;
    int64_t perHour;
  };
  const Case cases[] = {
      {"BUDGET", "ANN", 4000},       {"budget  ", "Ann", 4000}, {"BUDGET", "BOB", 2000},
      {"GAMES", "ann", 3000},        {"GAMES", "BOB", 1000},    {"BUD", "ANN", 3000},
      {"BUDGETS", "BOB", 1000},      {"BUDGET", "ANNA", 2000},  {"BUDGET", "M\x81LLER", 5000},
      {"BUDGET", "M\x9ALLER", 5000},
  };
  for (const Case& c : cases) {
    const RateLine* r = findRate(rates, key(c.use), key(c.name));
    ASSERT_NE(r, nullptr) << c.use << " " << c.name;
    EXPECT_EQ(r->perHour, c.perHour) << c.use << " " << c.name;
  }
  ASSERT_TRUE(parseRates("rate BUDGET * 20\n", "r", rates, error));
  EXPECT_EQ(findRate(rates, key("BUD"), key("ANN")), nullptr);
}

TEST(RatesTest, ABadLineNamesTheFileTheLineAndWhatIsWrong) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"currency EUR\ndecimals 5\n", "LOGS.RAT:2: decimals takes a number from 0 to 4, not '5'"},
      {"increment 1441\n", "LOGS.RAT:1: increment takes minutes from 0 to 1440, not '1441'"},
      {"minimum -1\n", "LOGS.RAT:1: minimum takes minutes from 0 to 1440, not '-1'"},
      {"tax 100.01%\n", "LOGS.RAT:1: tax takes a rate from 0 to 100% with at most two decimals"},
      {"tax 19.125%\n", "LOGS.RAT:1: tax takes a rate"},
      {"tax 19%\ntax 7%\n", "LOGS.RAT:2: tax is given twice"},
      {"rate * * 0\n", "LOGS.RAT:1: a rate is above 0 and at most 1000000 with at most 2"},
      {"rate * * -85\n", "LOGS.RAT:1: a rate is above 0"},
      {"rate * * 1000000.01\n", "LOGS.RAT:1: a rate is above 0"},
      {"rate * * 1e9\n", "LOGS.RAT:1: a rate is above 0"},
      // The decimals hold for every rate, wherever they are given.
      {"rate * * 85.50\ndecimals 0\n",
       "LOGS.RAT:1: a rate is above 0 and at most 1000000 with "
       "at most 0 decimals, not '85.50'"},
      {"rate BUDGET ANN 85\n\nrate budget \"ann \" 90\n",
       "LOGS.RAT:3: a second rate for budget ann  (the first is on line 1)"},
      {"rate BUDGET 85\n", "LOGS.RAT:1: rate takes a use, a name and a rate per hour"},
      {"rate \"BUDGET * 85\n", "LOGS.RAT:1: a double quote is not closed"},
      {"rate BUDGETARY * 85\n", "LOGS.RAT:1: 'BUDGETARY' is longer than a name or use"},
      {"rate \xE2\x82\xAC * 85\n", "LOGS.RAT:1: '\xE2\x82\xAC' has a character a log cannot hold"},
      {"rate \"\" * 85\n", "LOGS.RAT:1: an empty name or use"},
      {"from \xFF\n", "LOGS.RAT:1: bytes that are no UTF-8 text"},
      {"from 1\nfrom 2\nfrom 3\nfrom 4\nfrom 5\nfrom 6\nfrom 7\n", "LOGS.RAT:7: more than 6 from"},
      {"price * * 85\n", "LOGS.RAT:1: unknown setting 'price'"},
      {"to BUDGET\n", ""},  // an address line may be empty
  };
  for (const Case& c : cases) {
    Rates rates;
    std::string error;
    const bool ok = parseRates(c.text, "LOGS.RAT", rates, error);
    if (*c.error == 0) {
      EXPECT_TRUE(ok) << c.text << ": " << error;
      continue;
    }
    EXPECT_FALSE(ok) << c.text;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << ": " << error;
  }
}

}  // namespace
}  // namespace billing
