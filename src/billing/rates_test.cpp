/*
 * Checks how the text of a rates file becomes a Rates and how its lines are then found, with each
 * text written out in its test. A test hands the text to parseRates and looks at the fields filled
 * in, at what findRate, addressOf and customerOf return for keys made by key(), or at the message
 * for a bad line. The look-ups return pointers, which the tests use before the same Rates is
 * filled again.
 */
#include "billing/rates.h"

#include <gtest/gtest.h>

#include <string>

namespace billing {
namespace {

// The text is code page 437, as in a log, not UTF-8 as in the rates file. A text longer than 8 is
// reported with EXPECT_TRUE, since ASSERT_TRUE cannot stand in a function that returns a value.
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
  // The text has no decimals line, so this is the default; it also turns the rate 85.50 into 8550
  // below.
  EXPECT_EQ(rates.decimals, 2);
  EXPECT_EQ(rates.rules.increment, 6);
  EXPECT_EQ(rates.rules.minimum, 15);
  EXPECT_TRUE(rates.hasTax);
  // In hundredths of a percent: 7.25% is 7 * 100 + 25.
  EXPECT_EQ(rates.taxBasisPoints, 725);
  ASSERT_EQ(rates.from.size(), 2u);
  // The quotes are dropped, but both blanks between them stay.
  EXPECT_EQ(rates.from[1],
            "Hauptstra\xC3\x9F"
            "e 1,  2. OG");
  ASSERT_EQ(rates.to.size(), 2u);
  // The first word is the use; the words after it, "Some One", Street and 2, are joined by one
  // blank each into a single address line.
  EXPECT_EQ(rates.to[1].lines, std::vector<std::string>{"Some One Street 2"});
  ASSERT_NE(addressOf(rates, key("my use")), nullptr);
  ASSERT_EQ(rates.rates.size(), 3u);
  // This line of the text ends in CR LF, so the CR must not count as part of the number.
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
  // BUD and BUDGETS are there because a key must match whole: BUD with ANN falls to the line *
  // ANN, 3000, and BUDGETS with BOB to * *, 1000. The bytes 81 and 9A are the small and the
  // capital U with two dots, and both must find the line written in UTF-8.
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
  // The same Rates is filled a second time. The nullptr below comes out only if parseRates drops
  // the earlier lines, as * * 10 would price any entry.
  ASSERT_TRUE(parseRates("rate BUDGET * 20\n", "r", rates, error));
  EXPECT_EQ(findRate(rates, key("BUD"), key("ANN")), nullptr);
  // A rate for the use outranks one for the name, in either order of lines.
  for (const char* text :
       {"rate BUDGET * 20\nrate * ANN 30\n", "rate * ANN 30\nrate BUDGET * 20\n"}) {
    ASSERT_TRUE(parseRates(text, "r", rates, error)) << error;
    const RateLine* r = findRate(rates, key("BUDGET"), key("ANN"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->perHour, 2000) << text;
    EXPECT_EQ(findRate(rates, key("GAMES"), key("ANN"))->perHour, 3000) << text;
  }
}

// The seller's and the customers' fields; a file of editors' habits (a
// byte order mark, CR LF) reads as plain lines.
TEST(RatesTest, TheSellerAndTheCustomers) {
  Rates rates;
  std::string error;
  ASSERT_TRUE(
      parseRates("\xEF\xBB\xBF"
                 "currency EUR\r\n"
                 "seller name \"Tallix GmbH\"\r\n"
                 "seller iban \"DE02 1203 0000 0000 2020 51\"\n"
                 "seller days 30\n"
                 "customer budget name Budget Office\n"
                 "customer BUDGET reference 04011000-1-2\n"
                 "customer SCHOOL exempt \"Education, \u00A7 4 UStG\"\n"
                 "customer LYON reverse-charge\n"
                 "customer LYON days 14\n",
                 "r", rates, error))
      << error;
  EXPECT_EQ(rates.currency, "EUR");
  EXPECT_EQ(rates.seller.name, "Tallix GmbH");
  // The blanks that group the digits in the file are taken out of the stored number.
  EXPECT_EQ(rates.seller.iban, "DE02120300000000202051");
  EXPECT_EQ(rates.seller.days, 30);
  // One line says budget and the other BUDGET; both must fill the same Party, here with its name
  // and its reference.
  const Party* budget = customerOf(rates, key("BUDGET"));
  ASSERT_NE(budget, nullptr);
  EXPECT_EQ(budget->name, "Budget Office");
  EXPECT_EQ(budget->reference, "04011000-1-2");
  // The seller's 30 days are not copied here: customerOf gives the customer's own lines, and -1
  // leaves it to the caller to fall back on the seller.
  EXPECT_EQ(budget->days, -1);
  EXPECT_EQ(customerOf(rates, key("SCHOOL"))->exempt, "Education, \u00A7 4 UStG");
  EXPECT_TRUE(customerOf(rates, key("LYON"))->reverseCharge);
  EXPECT_EQ(customerOf(rates, key("LYON"))->days, 14);
  EXPECT_EQ(customerOf(rates, key("GAMES")), nullptr);
}

TEST(RatesTest, ABadLineNamesTheFileTheLineAndWhatIsWrong) {
  struct Case {
    // A view with its own length, because the case with a NUL byte would end at that byte if it
    // were read as a C string.
    std::string_view text;
    // The start of the message is enough, so a case may leave out the end; an empty text means
    // that the line must parse.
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
      {std::string_view("currency E\0UR\n", 14), "LOGS.RAT:1: a NUL byte, which no text holds"},
      {"seller iban DE03120300000000202051\n", "LOGS.RAT:1: 'DE03120300000000202051' is no IBAN"},
      {"seller country Germany\n", "LOGS.RAT:1: country takes a two-letter code in capitals"},
      {"seller days 400\n", "LOGS.RAT:1: seller days takes the days to pay in, 0 to 365"},
      {"seller name A\nseller name B\n", "LOGS.RAT:2: seller name is given twice"},
      {"seller reference X\n", "LOGS.RAT:1: unknown seller field 'reference'"},
      {"customer BUDGET iban DE02120300000000202051\n",
       "LOGS.RAT:1: unknown customer field 'iban'"},
      {"customer BUDGET name\n", "LOGS.RAT:1: customer name needs a value"},
      {"customer BUDGET\n", "LOGS.RAT:1: customer needs a use, a field and its value"},
      {"seller vat\n", "LOGS.RAT:1: seller vat needs a value"},
      {"customer BUDGETARY name X\n", "LOGS.RAT:1: 'BUDGETARY' is longer than a name or use"},
  };
  for (const Case& c : cases) {
    // A new Rates for each case, so that no setting of one case makes a later one "given twice".
    Rates rates;
    std::string error;
    const bool ok = parseRates(c.text, "LOGS.RAT", rates, error);
    if (*c.error == 0) {
      EXPECT_TRUE(ok) << c.text << ": " << error;
      continue;
    }
    EXPECT_FALSE(ok) << c.text;
    // rfind from position 0 finds the text only at the very start, which makes this a test for a
    // prefix.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << ": " << error;
  }
}

}  // namespace
}  // namespace billing
