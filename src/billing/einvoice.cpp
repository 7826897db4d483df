/*
 * Checks an invoice for what an e-invoice needs and writes it as Cross Industry Invoice XML.
 * eInvoiceProblems gathers the gaps it finds as texts for the user, while writeEInvoice relies on
 * an invoice that passed; both take the VAT category from taxCategoryOf. The XML is built by small
 * helpers that append to one string, with the nesting depth passed by hand, and goes to the
 * channel in pieces. The order of the calls is the order of the elements, which the schema fixes,
 * so moving a call can make the document invalid.
 */
#include "billing/einvoice.h"

#include <cstdio>

#include "billing/money.h"
#include "reports/csv.h"

namespace billing {

namespace {

// The VAT category of EN 16931's code list that the invoice falls in.
struct TaxCategory {
  const char* code;  // S standard, Z zero rated, E exempt, AE reverse charge
  std::string reason;
};

// The buyer's own settings come before the rate: a reverse-charge buyer is AE even when a tax rate
// is set, and an exempt one is E. False means that no category can be told; category is then left
// as it was, so the caller must not read it.
bool taxCategoryOf(const Invoice& invoice, TaxCategory& category) {
  if (invoice.buyer.reverseCharge) {
    category = {"AE", "Reverse charge"};
    return true;
  }
  if (!invoice.buyer.exempt.empty()) {
    category = {"E", invoice.buyer.exempt};
    return true;
  }
  if (!invoice.hasTax) return false;
  // A tax rate that is set but 0 is zero rated (Z); having no rate at all was refused above.
  category = {invoice.taxBasisPoints > 0 ? "S" : "Z", {}};
  return true;
}

// Text for XML: the five characters escaped, and a control character,
// which XML 1.0 cannot hold, as U+FFFD.
void putText(std::string& out, const std::string& text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // The cast keeps UTF-8 bytes, negative where char is signed, from being taken for control
        // characters. Line feeds and carriage returns are replaced as well; only the tab stays.
        if (static_cast<uint8_t>(c) < 0x20 && c != '\t')
          out += "\xEF\xBF\xBD";
        else
          out += c;
    }
  }
}

// Writes a leaf element on a single line, since blanks or line ends inside it would become part of
// its text. Text and attribute value are escaped; name and attribute go out as they are, so they
// must be valid XML names.
void element(std::string& out, int depth, const char* name, const std::string& text,
             const char* attribute = nullptr, const std::string& value = {}) {
  out.append(size_t(depth) * 2, ' ');
  out += '<';
  out += name;
  if (attribute != nullptr) {
    out += ' ';
    out += attribute;
    out += "=\"";
    putText(out, value);
    out += '"';
  }
  out += '>';
  putText(out, text);
  out += "</";
  out += name;
  out += ">\n";
}

void open(std::string& out, int depth, const char* name) {
  out.append(size_t(depth) * 2, ' ');
  out += '<';
  out += name;
  out += ">\n";
}

void close(std::string& out, int depth, const char* name) {
  out.append(size_t(depth) * 2, ' ');
  out += "</";
  out += name;
  out += ">\n";
}

std::string compactDate(int32_t yyyymmdd) {
  char text[16];
  std::snprintf(text, sizeof text, "%08d", yyyymmdd);
  return text;
}

// Format 102 is the code for a date as year, month and day without separators, which is what
// compactDate gives.
void date(std::string& out, int depth, const char* name, int32_t yyyymmdd) {
  open(out, depth, name);
  element(out, depth + 1, "udt:DateTimeString", compactDate(yyyymmdd), "format", "102");
  close(out, depth, name);
}

// Seller and buyer share this layout, but only the seller gets a contact block. Postcode, street,
// city and VAT number are left out when empty rather than written as empty elements, while name,
// country and email are written in any case, as eInvoiceProblems asks for them from both.
void party(std::string& out, int depth, const char* name, const Party& p, bool seller) {
  open(out, depth, name);
  element(out, depth + 1, "ram:Name", p.name);
  if (seller) {
    open(out, depth + 1, "ram:DefinedTradeContact");
    element(out, depth + 2, "ram:PersonName", p.contact);
    open(out, depth + 2, "ram:TelephoneUniversalCommunication");
    element(out, depth + 3, "ram:CompleteNumber", p.phone);
    close(out, depth + 2, "ram:TelephoneUniversalCommunication");
    open(out, depth + 2, "ram:EmailURIUniversalCommunication");
    element(out, depth + 3, "ram:URIID", p.email);
    close(out, depth + 2, "ram:EmailURIUniversalCommunication");
    close(out, depth + 1, "ram:DefinedTradeContact");
  }
  open(out, depth + 1, "ram:PostalTradeAddress");
  if (!p.postcode.empty()) element(out, depth + 2, "ram:PostcodeCode", p.postcode);
  if (!p.street.empty()) element(out, depth + 2, "ram:LineOne", p.street);
  if (!p.city.empty()) element(out, depth + 2, "ram:CityName", p.city);
  element(out, depth + 2, "ram:CountryID", p.country);
  close(out, depth + 1, "ram:PostalTradeAddress");
  open(out, depth + 1, "ram:URIUniversalCommunication");
  element(out, depth + 2, "ram:URIID", p.email, "schemeID", "EM");
  close(out, depth + 1, "ram:URIUniversalCommunication");
  if (!p.vat.empty()) {
    open(out, depth + 1, "ram:SpecifiedTaxRegistration");
    element(out, depth + 2, "ram:ID", p.vat, "schemeID", "VA");
    close(out, depth + 1, "ram:SpecifiedTaxRegistration");
  }
  close(out, depth, name);
}

// Writes the VAT block for one line or, with header set, for the whole invoice; amounts and
// exemption reasons belong to the latter only. The header tests are spread among the other
// elements because the schema wants them in this order.
void tax(std::string& out, int depth, const TaxCategory& category, const Invoice& invoice,
         bool header) {
  const auto money = [&](int64_t minor) { return formatMoney(minor, invoice.decimals); };
  open(out, depth, "ram:ApplicableTradeTax");
  if (header) element(out, depth + 1, "ram:CalculatedAmount", money(invoice.tax));
  element(out, depth + 1, "ram:TypeCode", "VAT");
  if (header && !category.reason.empty())
    element(out, depth + 1, "ram:ExemptionReason", category.reason);
  if (header) element(out, depth + 1, "ram:BasisAmount", money(invoice.subtotal));
  element(out, depth + 1, "ram:CategoryCode", category.code);
  // code is a plain pointer, so == without the std::string would compare addresses.
  if (header && std::string(category.code) == "AE")
    element(out, depth + 1, "ram:ExemptionReasonCode", "VATEX-EU-AE");
  element(out, depth + 1, "ram:RateApplicablePercent", formatPercent(invoice.taxBasisPoints));
  close(out, depth, "ram:ApplicableTradeTax");
}

// Tests the form only: EUR and XXX pass, eur and EURO do not.
bool isoCurrency(const std::string& c) {
  if (c.size() != 3) return false;
  for (char ch : c)
    if (ch < 'A' || ch > 'Z') return false;
  return true;
}

}  // namespace

std::string hoursQuantity(int64_t billed) {
  // Exact when billed x 10^4 is a multiple of 3600; else rounded half up.
  const int64_t tenThousandths = (billed * 10000 + 1800) / 3600;
  // 5400 seconds give 15000, so 1.5000 and then 1.5; 1000 seconds give 2778 after rounding, so
  // 0.2778.
  std::string text = formatMoney(tenThousandths, 4);
  while (text.back() == '0' && text.find('.') != std::string::npos) text.pop_back();
  // The zeros are stripped only as far as the point, so 36000 seconds go from 10.0000 by way of
  // "10." to 10 and keep their own zero.
  if (text.back() == '.') text.pop_back();
  return text;
}

// Goes on after a failed test, so one call lists the missing settings together; of the totals at
// most one problem is reported.
std::vector<std::string> eInvoiceProblems(const Invoice& invoice, EInvoiceKind kind) {
  std::vector<std::string> problems;
  const bool xr = kind == EInvoiceKind::xrechnung;
  const auto need = [&](bool given, const std::string& what) {
    if (!given) problems.push_back(what);
  };
  need(!invoice.number.empty(), "--number: the invoice's number");
  need(isoCurrency(invoice.currency),
       "currency as an ISO 4217 code such as EUR" +
           (invoice.currency.empty() ? std::string() : ", not '" + invoice.currency + "'"));
  need(invoice.decimals == 2, "decimals 2: an e-invoice's amounts have two decimals, not " +
                                  std::to_string(invoice.decimals));
  const Party& s = invoice.seller;
  need(!s.name.empty(), "seller name");
  need(!s.country.empty(), "seller country");
  need(!s.vat.empty(), "seller vat: the seller's VAT identifier");
  need(!s.email.empty(), "seller email: the seller's electronic address");
  need(!s.iban.empty(), "seller iban: the account to pay into");
  need(invoice.payDays >= 0, "seller days (or customer USE days): the days to pay in");
  if (xr) {
    need(!s.postcode.empty(), "seller postcode");
    need(!s.city.empty(), "seller city");
    need(!s.contact.empty(), "seller contact: a person to ask");
    need(!s.phone.empty(), "seller phone");
  }
  const Party& b = invoice.buyer;
  std::string use = "customer ";
  reports::appendCp437AsUtf8(use, reinterpret_cast<const uint8_t*>(invoice.use.data()),
                             invoice.use.size());
  need(!b.name.empty(), use + " name");
  need(!b.country.empty(), use + " country");
  need(!b.email.empty(), use + " email: the customer's electronic address");
  if (xr) {
    need(!b.postcode.empty(), use + " postcode");
    need(!b.city.empty(), use + " city");
    need(!b.reference.empty(), use + " reference: the customer's buyer reference (Leitweg-ID)");
  }
  if (b.reverseCharge) need(!b.vat.empty(), use + " vat: reverse charge needs the customer's");
  TaxCategory category;
  need(taxCategoryOf(invoice, category),
       "tax RATE% (or " + use + " exempt REASON, or " + use + " reverse-charge)");

  // The totals as the rules compute them from the lines.
  int64_t lines = 0;
  // The sum goes on after an overflow, but the flag stays set, and the test below then rejects it
  // whatever lines holds.
  bool overflow = false;
  for (const InvoiceEntry& e : invoice.entries) overflow |= !addMoney(lines, e.amount);
  const int64_t expectedTax = invoice.hasTax ? taxAmount(lines, invoice.taxBasisPoints) : 0;
  // Each test builds on the one before: the tax is only worth comparing when the net amount agrees
  // with the lines, and the total only when both do. Thus a net 100.00 at 19% needs a tax of 19.00
  // and a total of 119.00.
  if (overflow || lines != invoice.subtotal)
    problems.push_back("a net amount of " + formatMoney(invoice.subtotal, invoice.decimals) +
                       " that is not the sum of the lines, " +
                       formatMoney(lines, invoice.decimals));
  else if (invoice.tax != expectedTax)
    problems.push_back("a VAT amount of " + formatMoney(invoice.tax, invoice.decimals) +
                       " where the rate gives " + formatMoney(expectedTax, invoice.decimals));
  else if (invoice.total != invoice.subtotal + invoice.tax)
    problems.push_back("a total of " + formatMoney(invoice.total, invoice.decimals) +
                       " that is not the net amount plus the VAT, " +
                       formatMoney(invoice.subtotal + invoice.tax, invoice.decimals));
  return problems;
}

int writeEInvoice(reports::ReportChannel& channel, const Invoice& invoice, EInvoiceKind kind) {
  TaxCategory category;
  // Returns 0 with nothing written, the same result as success, so eInvoiceProblems has to be
  // called first.
  if (!taxCategoryOf(invoice, category)) return 0;
  std::string out;
  const auto pass = [&]() -> int {
    const int error = channel.append(out);
    out.clear();
    return error;
  };
  const auto money = [&](int64_t minor) { return formatMoney(minor, invoice.decimals); };
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out +=
      "<rsm:CrossIndustryInvoice "
      "xmlns:rsm=\"urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100\" "
      "xmlns:ram=\"urn:un:unece:uncefact:data:standard:"
      "ReusableAggregateBusinessInformationEntity:100\" "
      "xmlns:udt=\"urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100\">\n";
  open(out, 1, "rsm:ExchangedDocumentContext");
  if (kind == EInvoiceKind::xrechnung) {
    open(out, 2, "ram:BusinessProcessSpecifiedDocumentContextParameter");
    element(out, 3, "ram:ID", "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0");
    close(out, 2, "ram:BusinessProcessSpecifiedDocumentContextParameter");
  }
  open(out, 2, "ram:GuidelineSpecifiedDocumentContextParameter");
  element(out, 3, "ram:ID",
          kind == EInvoiceKind::xrechnung
              ? "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0"
              : "urn:cen.eu:en16931:2017");
  close(out, 2, "ram:GuidelineSpecifiedDocumentContextParameter");
  close(out, 1, "rsm:ExchangedDocumentContext");

  open(out, 1, "rsm:ExchangedDocument");
  element(out, 2, "ram:ID", invoice.number);
  element(out, 2, "ram:TypeCode", "380");
  date(out, 2, "ram:IssueDateTime", invoice.issued);
  open(out, 2, "ram:IncludedNote");
  element(out, 3, "ram:Content", "SHA-256 of the billed records: " + invoice.digest);
  close(out, 2, "ram:IncludedNote");
  close(out, 1, "rsm:ExchangedDocument");

  open(out, 1, "rsm:SupplyChainTradeTransaction");
  std::vector<std::string> uses;  // as UTF-8
  for (const std::string& u : invoice.uses)
    reports::appendCp437AsUtf8(uses.emplace_back(), reinterpret_cast<const uint8_t*>(u.data()),
                               u.size());
  // Makes sure that uses[0] exists, as an index past the end falls back to it below.
  if (uses.empty()) uses.push_back(invoice.use);
  std::string name, comment;
  for (size_t i = 0; i < invoice.entries.size(); ++i) {
    const InvoiceEntry& e = invoice.entries[i];
    // Both strings are reused, and the conversion appends, so they must be emptied for each entry.
    name.clear();
    comment.clear();
    reports::appendCp437AsUtf8(name, reinterpret_cast<const uint8_t*>(e.name().data()),
                               e.name().size());
    reports::appendCp437AsUtf8(comment, reinterpret_cast<const uint8_t*>(e.comment().data()),
                               e.comment().size());
    const platform::Stamp logOn = e.logOn();
    // A log-on on 1 December 2026 gives 20261201, the form date expects. It serves as start and
    // end of the line's period, so an entry running past midnight still counts for its log-on day.
    const int32_t day = logOn.year * 10000 + logOn.month * 100 + logOn.day;
    open(out, 2, "ram:IncludedSupplyChainTradeLineItem");
    open(out, 3, "ram:AssociatedDocumentLineDocument");
    element(out, 4, "ram:LineID", std::to_string(i + 1));
    if (!comment.empty()) {
      open(out, 4, "ram:IncludedNote");
      element(out, 5, "ram:Content", comment);
      close(out, 4, "ram:IncludedNote");
    }
    close(out, 3, "ram:AssociatedDocumentLineDocument");
    open(out, 3, "ram:SpecifiedTradeProduct");
    element(out, 4, "ram:Name",
            "Computer use " + uses[e.use < uses.size() ? e.use : 0] + ", " + name + ", " +
                dayText(logOn));
    close(out, 3, "ram:SpecifiedTradeProduct");
    open(out, 3, "ram:SpecifiedLineTradeAgreement");
    open(out, 4, "ram:NetPriceProductTradePrice");
    element(out, 5, "ram:ChargeAmount", money(e.perHour));
    close(out, 4, "ram:NetPriceProductTradePrice");
    close(out, 3, "ram:SpecifiedLineTradeAgreement");
    open(out, 3, "ram:SpecifiedLineTradeDelivery");
    element(out, 4, "ram:BilledQuantity", hoursQuantity(e.billed), "unitCode", "HUR");
    close(out, 3, "ram:SpecifiedLineTradeDelivery");
    open(out, 3, "ram:SpecifiedLineTradeSettlement");
    tax(out, 4, category, invoice, false);
    open(out, 4, "ram:BillingSpecifiedPeriod");
    date(out, 5, "ram:StartDateTime", day);
    date(out, 5, "ram:EndDateTime", day);
    close(out, 4, "ram:BillingSpecifiedPeriod");
    open(out, 4, "ram:SpecifiedTradeSettlementLineMonetarySummation");
    // The entry's own amount, not price times quantity, as the quantity may be rounded: 0.2778
    // hours at 1000.00 would make 277.80, where 1000 seconds come to 277.78.
    element(out, 5, "ram:LineTotalAmount", money(e.amount));
    close(out, 4, "ram:SpecifiedTradeSettlementLineMonetarySummation");
    close(out, 3, "ram:SpecifiedLineTradeSettlement");
    close(out, 2, "ram:IncludedSupplyChainTradeLineItem");
    // Tested after each complete line item, so the buffer stays below 64 KiB plus one item,
    // however many entries there are. An error ends the writing at once, with earlier pieces
    // already handed over.
    if (out.size() >= (64 << 10))
      if (const int error = pass()) return error;
  }

  open(out, 2, "ram:ApplicableHeaderTradeAgreement");
  // Only XRechnung requires a buyer reference, so it may be empty here.
  if (!invoice.buyer.reference.empty())
    element(out, 3, "ram:BuyerReference", invoice.buyer.reference);
  party(out, 3, "ram:SellerTradeParty", invoice.seller, true);
  party(out, 3, "ram:BuyerTradeParty", invoice.buyer, false);
  close(out, 2, "ram:ApplicableHeaderTradeAgreement");
  // The schema requires this element even though nothing is put in it.
  open(out, 2, "ram:ApplicableHeaderTradeDelivery");
  close(out, 2, "ram:ApplicableHeaderTradeDelivery");

  open(out, 2, "ram:ApplicableHeaderTradeSettlement");
  element(out, 3, "ram:PaymentReference", invoice.number);
  element(out, 3, "ram:InvoiceCurrencyCode", invoice.currency);
  open(out, 3, "ram:SpecifiedTradeSettlementPaymentMeans");
  element(out, 4, "ram:TypeCode", "58");  // SEPA credit transfer
  open(out, 4, "ram:PayeePartyCreditorFinancialAccount");
  element(out, 5, "ram:IBANID", invoice.seller.iban);
  close(out, 4, "ram:PayeePartyCreditorFinancialAccount");
  if (!invoice.seller.bic.empty()) {
    open(out, 4, "ram:PayeeSpecifiedCreditorFinancialInstitution");
    element(out, 5, "ram:BICID", invoice.seller.bic);
    close(out, 4, "ram:PayeeSpecifiedCreditorFinancialInstitution");
  }
  close(out, 3, "ram:SpecifiedTradeSettlementPaymentMeans");
  // One category covers the whole invoice, so a single VAT block with the full subtotal as its
  // basis is enough.
  tax(out, 3, category, invoice, true);
  open(out, 3, "ram:BillingSpecifiedPeriod");
  date(out, 4, "ram:StartDateTime", invoice.from);
  date(out, 4, "ram:EndDateTime", invoice.to);
  close(out, 3, "ram:BillingSpecifiedPeriod");
  open(out, 3, "ram:SpecifiedTradePaymentTerms");
  element(out, 4, "ram:Description", paymentTermsText(invoice));
  date(out, 4, "ram:DueDateDateTime", invoice.due);
  close(out, 3, "ram:SpecifiedTradePaymentTerms");
  open(out, 3, "ram:SpecifiedTradeSettlementHeaderMonetarySummation");
  element(out, 4, "ram:LineTotalAmount", money(invoice.subtotal));
  // There are no allowances or charges on the whole invoice, so the taxable amount equals the sum
  // of the lines; likewise, with no prepayment, the amount due equals the grand total.
  element(out, 4, "ram:TaxBasisTotalAmount", money(invoice.subtotal));
  element(out, 4, "ram:TaxTotalAmount", money(invoice.tax), "currencyID", invoice.currency);
  element(out, 4, "ram:GrandTotalAmount", money(invoice.total));
  element(out, 4, "ram:DuePayableAmount", money(invoice.total));
  close(out, 3, "ram:SpecifiedTradeSettlementHeaderMonetarySummation");
  close(out, 2, "ram:ApplicableHeaderTradeSettlement");
  close(out, 1, "rsm:SupplyChainTradeTransaction");
  out += "</rsm:CrossIndustryInvoice>\n";
  // Sends what is left since the last piece; a short invoice goes out here in one.
  return pass();
}

}  // namespace billing
