// The rates file (LOGS.RAT, or another by name): what an hour of a use or a
// person costs, how time is rounded for a bill, and the lines of an
// invoice's head. Plain UTF-8 text, one setting a line, # to the end of a
// line a comment, a word with blanks in double quotes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "billing/money.h"
#include "logs/record_view.h"
#include "platform/suite_table.h"

namespace billing {

inline constexpr const char* kRatesFile = platform::suiteFileName(platform::SuiteRole::rates);
inline constexpr int kHeadLines = 6;  // of the sender, and of each customer

// A use or name as the summary groups it (code page 437, upper-cased,
// trailing blanks dropped), or any.
struct FieldKey {
  uint64_t word = 0;
  uint8_t length = 0;
  bool any = false;
  bool operator==(const FieldKey&) const = default;
};
FieldKey useKeyOf(logs::RecordView record);
FieldKey nameKeyOf(logs::RecordView record);
// Code page 437 text as a key: false when it is longer than a field (8).
bool fieldKeyOf(std::string_view cp437, FieldKey& key);

struct RateLine {
  FieldKey use, name;
  int64_t perHour = 0;  // minor units
  int line = 0;
};
struct CustomerAddress {
  FieldKey use;
  std::vector<std::string> lines;  // UTF-8
};

// What an e-invoice and a bill to be paid say of a business, UTF-8, each
// empty when not given. The seller's bank and terms are the customer's
// unless the customer's own lines give them.
struct Party {
  std::string name, street, postcode, city, country, vat, email;
  std::string contact, phone;  // the seller's contact
  std::string iban, bic;       // the seller's account
  std::string reference;       // the buyer's (a Leitweg-ID in Germany)
  int days = -1;               // to pay in; -1 not given
  std::string exempt;          // why no VAT is charged; empty: the tax rate
  bool reverseCharge = false;  // the buyer owes the VAT
};
struct CustomerParty {
  FieldKey use;
  Party party;
};

struct Rates {
  std::string currency;  // UTF-8, as given
  int decimals = 2;
  BillingRules rules;
  bool hasTax = false;
  int taxBasisPoints = 0;         // 19% is 1900
  std::vector<std::string> from;  // UTF-8
  std::vector<CustomerAddress> to;
  std::vector<RateLine> rates;
  Party seller;
  std::vector<CustomerParty> customers;
};

// The file's text; false with "FILE:LINE: what is wrong".
[[nodiscard]] bool parseRates(std::string_view text, const std::string& fileName, Rates& rates,
                              std::string& error);
// LOGS.RAT of the suite directory (hostPath empty) or the file hostPath,
// read and parsed; false with the file's name and what is wrong.
[[nodiscard]] bool loadRates(const std::string& hostPath, Rates& rates, std::string& error);

// The most specific line for a use and a name: use and name, then use,
// then name, then * *; nullptr when none prices them.
const RateLine* findRate(const Rates& rates, const FieldKey& use, const FieldKey& name);
// The warning for an entry logged off before its log-on (both stamps real,
// its time below 0), which bills nothing; empty for any other entry.
std::string backwardsEntryWarning(logs::RecordView record, int64_t seconds);

// A customer's address lines; nullptr when the file has none for the use.
const CustomerAddress* addressOf(const Rates& rates, const FieldKey& use);
// The customer's fields for a use; nullptr when the file has none.
const Party* customerOf(const Rates& rates, const FieldKey& use);

}  // namespace billing
