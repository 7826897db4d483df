// tallysum invoice: one customer's entries of a period as a bill. The
// entries of one use (and, when asked, of some names) whose log-on day lies
// in the range, each billed by the rates file, in the order of their
// log-on; the net total, the VAT and the gross total; and a digest of exactly
// those records, so that a later change to them can be found.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "billing/rates.h"
#include "logs/record_view.h"
#include "logs/scan.h"
#include "reports/report.h"

namespace billing {

struct InvoiceSelection {
  std::vector<FieldKey> uses;   // one customer's, its first the one its fields are under
  std::vector<FieldKey> names;  // none: every name
  int32_t from = 0, to = 0;     // YYYYMMDD, of the log-on day
};
bool invoiceSelects(const InvoiceSelection& selection, logs::RecordView record);

// Kept for every entry of an invoice until it is written, so in as few
// bytes as its fields allow.
struct InvoiceEntry {
  int64_t worked = 0;  // seconds; 0 for none or a negative time
  int64_t billed = 0, perHour = 0, amount = 0;
  int32_t year = 0;  // of the log-on, as logged
  uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
  uint8_t nameLength = 0, commentLength = 0;
  uint8_t use = 0;                                // its place in the selection's uses
  char nameBytes[8] = {}, commentBytes[40] = {};  // code page 437, as logged
  uint32_t sequence = 0;                          // its place in the ledger

  platform::Stamp logOn() const { return {year, month, day, hour, minute, second}; }
  std::string_view name() const { return {nameBytes, nameLength}; }
  std::string_view comment() const { return {commentBytes, commentLength}; }
  void setLogOn(const platform::Stamp& stamp);
  void setName(std::string_view cp437);
  void setComment(std::string_view cp437);
};
struct Invoice {
  std::string number;             // as given, UTF-8
  std::string date;               // 2026-12-20, the suite's clock
  int32_t issued = 0;             // the same as YYYYMMDD
  int32_t due = 0;                // YYYYMMDD; 0 without days to pay in
  std::string use;                // code page 437: the customer's use, as its first entry logs it
  std::vector<std::string> uses;  // each use of the selection so; empty for one without entries
  int32_t from = 0, to = 0;       // YYYYMMDD
  std::string currency;           // UTF-8
  int decimals = 2;
  std::vector<std::string> sender, customer;  // UTF-8
  Party seller, buyer;                        // of the rates file
  int payDays = -1;                           // the customer's, else the seller's
  std::deque<InvoiceEntry> entries;           // by log-on, ties in ledger order
  int64_t subtotal = 0, tax = 0, total = 0;
  bool hasTax = false;
  int taxBasisPoints = 0;
  std::string digest;                 // SHA-256, its first 32 hexadecimal digits
  std::vector<std::string> warnings;  // entries logged off before their log-on
};

// The scan of the selection into an invoice. 0; a DOS error of the read
// (readError set); or kInvoiceFailure with failure saying why (no entries,
// an entry no rate prices, an amount too large, no SHA-256). Without rates
// the entries and the digest alone.
inline constexpr int kInvoiceFailure = -1;
[[nodiscard]] int collectInvoice(const logs::Selection& settings, logs::RecordSource& source,
                                 const InvoiceSelection& selection, const Rates* rates,
                                 Invoice& invoice, std::string& failure, bool* readError);

// The day of the invoice and, with days to pay in, the day it is due.
void setInvoiceDate(Invoice& invoice, int year, int month, int day);

// "Payable within 30 days, by 2027-01-19, without deduction"; empty
// without days to pay in.
std::string paymentTermsText(const Invoice& invoice);
// What a customer needs to pay and book the bill, as lines for the text
// and the PDF: the terms, the bank, both VAT identifiers, the reference,
// why no VAT is charged.
std::vector<std::string> paymentLines(const Invoice& invoice);

// A party's name and postal address as the lines of a head.
std::vector<std::string> postalLines(const Party& party);
// A comment (code page 437) in lines of at most width characters, cut at
// blanks where it has them.
void commentLines(std::vector<std::string>& lines, std::string_view cp437, size_t width);
// The uses billed, as logged (code page 437): "BUDGET, PRINT".
std::string usesText(const Invoice& invoice);
// "1 entry", "7 entries"
// The totals' names: "Net total", "VAT 19%", "Gross total due".
std::string netLabel(const Invoice& invoice);
std::string taxLabel(const Invoice& invoice);
std::string grossLabel(const Invoice& invoice);

// "2026-11-03"
std::string dayText(const platform::Stamp& stamp);
std::string dateText(int32_t yyyymmdd);

// 80 columns, line feeds; code page 437 text as UTF-8 or, without it, the
// nearest ASCII. 0 or the channel's DOS error.
[[nodiscard]] int writeInvoiceText(reports::ReportChannel& out, const Invoice& invoice, bool utf8);
// The entries as rows for an accounting program, with a header row.
[[nodiscard]] int writeInvoiceCsv(reports::ReportChannel& out, const Invoice& invoice);

}  // namespace billing
