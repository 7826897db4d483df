// The rates file, as tallysum summary --rates and tallysum invoice read it:
// any bytes give either rates within every bound or one error naming the
// file and the line.
#include <cstdint>
#include <string>
#include <string_view>

#include "billing/rates.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  billing::Rates rates;
  std::string error;
  if (!billing::parseRates(text, "LOGS.RAT", rates, error)) {
    FUZZ_CHECK(error.rfind("LOGS.RAT:", 0) == 0);
    FUZZ_CHECK(error.find('\n') == std::string::npos);
    return 0;
  }
  FUZZ_CHECK(error.empty());
  FUZZ_CHECK(rates.decimals >= 0 && rates.decimals <= 4);
  FUZZ_CHECK(rates.rules.increment >= 0 && rates.rules.increment <= 1440);
  FUZZ_CHECK(rates.rules.minimum >= 0 && rates.rules.minimum <= 1440);
  FUZZ_CHECK(rates.taxBasisPoints >= 0 && rates.taxBasisPoints <= 10000);
  FUZZ_CHECK(rates.hasTax || rates.taxBasisPoints == 0);
  FUZZ_CHECK(rates.from.size() <= billing::kHeadLines);
  for (const billing::CustomerAddress& a : rates.to) {
    FUZZ_CHECK(a.lines.size() <= billing::kHeadLines);
    FUZZ_CHECK(!a.use.any && a.use.length >= 1 && a.use.length <= 8);
  }
  int64_t scale = 1;
  for (int i = 0; i < rates.decimals; ++i) scale *= 10;
  for (size_t i = 0; i < rates.rates.size(); ++i) {
    const billing::RateLine& r = rates.rates[i];
    FUZZ_CHECK(r.perHour > 0 && r.perHour <= 1'000'000 * scale);
    FUZZ_CHECK(r.use.any || (r.use.length >= 1 && r.use.length <= 8));
    FUZZ_CHECK(r.name.any || (r.name.length >= 1 && r.name.length <= 8));
    for (size_t j = 0; j < i; ++j)
      FUZZ_CHECK(!(rates.rates[j].use == r.use && rates.rates[j].name == r.name));
    // Each line prices at least its own pair, by itself or a more specific line.
    FUZZ_CHECK(billing::findRate(rates, r.use, r.name) != nullptr);
  }
  // The parties' fields as an e-invoice writes them: no control bytes, a
  // country of two capitals, an IBAN of letters and digits, days in range.
  const auto party = [](const billing::Party& p) {
    for (const std::string* f : {&p.name, &p.street, &p.postcode, &p.city, &p.country, &p.vat,
                                 &p.email, &p.contact, &p.phone, &p.reference, &p.exempt})
      for (char c : *f) FUZZ_CHECK(c != '\0' && c != '\n');
    FUZZ_CHECK(p.country.empty() ||
               (p.country.size() == 2 && p.country[0] >= 'A' && p.country[0] <= 'Z' &&
                p.country[1] >= 'A' && p.country[1] <= 'Z'));
    for (char c : p.iban) FUZZ_CHECK((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
    FUZZ_CHECK(p.days >= -1 && p.days <= 365);
  };
  party(rates.seller);
  for (const billing::CustomerParty& c : rates.customers) {
    FUZZ_CHECK(!c.use.any && c.use.length >= 1 && c.use.length <= 8);
    party(c.party);
  }
  return 0;
}
