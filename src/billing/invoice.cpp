/*
 * Turns the log records of one customer into a priced invoice and writes it as text or CSV.
 * collectInvoice fills the head from the rates, then has runScan hand the records to takeEntry,
 * which filters, digests and prices them into the shared Invoice; sorting, tax and total follow
 * once the scan is over. The invoice's number and date are set apart from that, and setInvoiceDate
 * needs the payDays that collectInvoice chooses. The writers change nothing in the invoice, and
 * the text helpers for parties, payment terms and labels keep the wording of its outputs alike.
 */
#include "billing/invoice.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "billing/summary.h"
#include "digest/sha256.h"
#include "platform/text_parts.h"
#include "records/stamp_text.h"
#include "reports/csv.h"
#include "reports/figures.h"

namespace billing {

namespace {

// What takeEntry needs, reached through the sink's untyped context. The pointers borrow from
// collectInvoice, which outlives the scan; rates is null when the entries and digest alone are
// wanted. The failure text is held here until the scan has returned.
struct Collecting {
  const InvoiceSelection* selection;
  const Rates* rates;
  Invoice* invoice;
  digest::Sha256Stream* digest;
  std::string failure;
};

// A number for comparing stamps, not a count of seconds. The factors 13 and 32 leave room for
// months up to 12 and days up to 31, so a later stamp gives a larger number without any calendar
// arithmetic. From 2026-11-30 23:59:59 to 2026-12-01 00:00:00 it grows by 172801, not by 1, which
// does no harm to the order.
uint64_t stampOrder(const platform::Stamp& s) {
  return (((uint64_t(s.year) * 13 + uint64_t(s.month)) * 32 + uint64_t(s.day)) * 24 +
          uint64_t(s.hour)) *
             3600 +
         uint64_t(s.minute) * 60 + uint64_t(s.second);
}

std::string timeText(const platform::Stamp& s) {
  return records::stampText({s.year, s.month, s.day, s.hour, s.minute, s.second});
}

// Called for the records of the scan; 0 passes on to the next, also for a record that is not
// selected. A record that cannot be priced ends in kInvoiceFailure with the reason in c.failure,
// so that no invoice comes out with an entry silently left out.
int takeEntry(void* context, logs::RecordView record, int64_t seconds) {
  Collecting& c = *static_cast<Collecting*>(context);
  if (!invoiceSelects(*c.selection, record)) return 0;
  // The raw bytes go in as scanned, before pricing and sorting, so the digest depends on the
  // records and their order in the scan and not on the rates.
  c.digest->add(record.bytes, records::kLogRecordSize);
  Invoice& invoice = *c.invoice;
  InvoiceEntry e;
  e.setLogOn(record.logOn());
  e.setName(platform::withoutTrailingBlanks(record.name()));
  e.setComment(record.comment());
  // Counts up in scan order and later decides between entries with the same log-on.
  e.sequence = static_cast<uint32_t>(invoice.entries.size());
  // The search below stops at the last use without comparing it, which is right because
  // invoiceSelects has already matched the record to one of them.
  const FieldKey use = useKeyOf(record);
  while (e.use + 1u < c.selection->uses.size() && !(c.selection->uses[e.use] == use)) ++e.use;
  // The first record of a use supplies the text shown for it; later ones leave it alone.
  if (invoice.uses[e.use].empty()) {
    invoice.uses[e.use] = std::string(platform::withoutTrailingBlanks(record.use()));
  }
  // A log-off before the log-on bills nothing and is named; an entry
  // without real stamps is one of no time.
  if (c.rates != nullptr)
    if (std::string w = backwardsEntryWarning(record, seconds); !w.empty())
      invoice.warnings.push_back(std::move(w));
  if (c.rates != nullptr && !platform::realStamp(e.logOn())) {
    std::string shown;
    reports::appendCp437AsUtf8(shown, reinterpret_cast<const uint8_t*>(e.name().data()),
                               e.name().size());
    invoice.warnings.push_back(shown + "'s entry of " + timeText(e.logOn()) +
                               " has a log-on stamp that does not exist; billed as logged");
  }
  // A negative time shows as 0 worked, while billedSeconds below is given the time as it came from
  // the scan.
  e.worked = seconds > 0 ? seconds : 0;
  if (c.rates == nullptr) {  // the digest alone
    invoice.entries.push_back(e);
    return 0;
  }
  e.billed = billedSeconds(seconds, c.rates->rules);
  const RateLine* rate = findRate(*c.rates, useKeyOf(record), nameKeyOf(record));
  if (rate == nullptr) {
    std::string shown;
    reports::appendCp437AsUtf8(shown, reinterpret_cast<const uint8_t*>(e.name().data()),
                               e.name().size());
    c.failure = "no rate prices " + shown + "'s entry of " + timeText(e.logOn()) +
                " (a rate line for its use and name, its use, its name or * *)";
    return kInvoiceFailure;
  }
  e.perHour = rate->perHour;
  // The amount is worked out first and added only if that succeeded. The subtotal is thus the sum
  // of the very amounts shown on the lines, 1000 and 250 giving 1250.
  if (!entryAmount(e.billed, e.perHour, e.amount) || !addMoney(invoice.subtotal, e.amount)) {
    c.failure = "an amount beyond 10^15 minor units of the currency";
    return kInvoiceFailure;
  }
  invoice.entries.push_back(e);
  return 0;
}

// Code page 437 text for a text invoice, and how many columns it takes.
void putCp437(std::string& out, std::string_view cp437, bool utf8) {
  reports::appendCp437ForTerminal(out, cp437, utf8);
}

// The width counts columns and not bytes, since a UTF-8 letter may take several bytes. A text
// wider than its column is put out whole and pushes the rest of the line to the right.
void padLeft(std::string& out, const std::string& text, size_t width) {
  const size_t n = platform::utf8Columns(text);
  if (n < width) out.append(width - n, ' ');
  out += text;
}

void padRight(std::string& out, const std::string& text, size_t width) {
  out += text;
  const size_t n = platform::utf8Columns(text);
  if (n < width) out.append(width - n, ' ');
}

// Takes off the blanks that padding left at the end and empties the line, so that callers can
// start the next one in the same string.
void endLine(std::string& out, std::string& line) {
  line.resize(platform::withoutTrailingBlanks(line).size());
  out += line;
  out += '\n';
  line.clear();
}

// A line of text cut at blanks to lines of at most `width` columns, each
// after `indent` blanks; a word longer than a line is cut.
void wrapWords(std::string& out, std::string_view text, size_t indent, size_t width) {
  // The indent must be smaller than the width. With no room left no character would be taken, and
  // the loop below would not end.
  const size_t room = width - indent;
  std::string line;
  while (true) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (text.empty()) break;
    // take counts bytes and columns counts characters, so that a cut cannot fall inside a UTF-8
    // sequence. The text starts with a non-blank here, so a lastBlank of 0 can stand for none
    // found.
    size_t take = 0, columns = 0, lastBlank = 0;
    while (take < text.size() && columns < room) {
      if (text[take] == ' ') lastBlank = take;
      ++take;
      while (take < text.size() && (static_cast<uint8_t>(text[take]) & 0xC0) == 0x80) ++take;
      ++columns;
    }
    // Goes back to the last blank if the cut falls inside a word. With room for 8, "Bank transfer"
    // first reaches "Bank tra", goes back to 4 and leaves "transfer" for the next line; the blank
    // between is skipped at the top of the loop.
    if (take < text.size() && text[take] != ' ' && lastBlank > 0) take = lastBlank;
    line.assign(indent, ' ');
    line.append(text.substr(0, take));
    endLine(out, line);
    text.remove_prefix(take);
  }
}

// The size at which the writers pass their text on. It is tested after a whole entry, so a piece
// may be somewhat longer than this.
constexpr size_t kTextPiece = 64 << 10;

}  // namespace

// Works on code page 437, where a byte is a character, so the cut has to come before any
// conversion to UTF-8. At a width of 12, "Backup of disk 4" becomes "Backup of" and "disk 4". A
// blank comment gives no lines at all, and the width must be above 0 for the loop to move on.
void commentLines(std::vector<std::string>& lines, std::string_view cp437, size_t width) {
  lines.clear();
  cp437 = platform::withoutTrailingBlanks(cp437);
  while (true) {
    while (!cp437.empty() && cp437.front() == ' ') cp437.remove_prefix(1);
    if (cp437.empty()) return;
    size_t take = std::min(width, cp437.size());
    if (take < cp437.size() && cp437[take] != ' ') {
      const size_t blank = cp437.substr(0, take).rfind(' ');
      if (blank != std::string_view::npos && blank > 0) take = blank;
    }
    lines.emplace_back(cp437.substr(0, take));
    cp437.remove_prefix(take);
  }
}

// Uses without entries are empty and left out, so "BUDGET", "" and "PRINT" read "BUDGET, PRINT".
// With none filled in, the customer's single use stands in.
std::string usesText(const Invoice& invoice) {
  std::string text;
  for (const std::string& use : invoice.uses)
    if (!use.empty()) text += (text.empty() ? "" : ", ") + use;
  return text.empty() ? invoice.use : text;
}

std::string netLabel(const Invoice&) {
  return "Net total";
}
std::string taxLabel(const Invoice& invoice) {
  return "VAT " + formatPercent(invoice.taxBasisPoints) + "%";
}
std::string grossLabel(const Invoice& invoice) {
  return invoice.hasTax ? "Gross total due" : "Total due";
}

void InvoiceEntry::setLogOn(const platform::Stamp& s) {
  year = s.year;
  month = static_cast<uint8_t>(s.month);
  day = static_cast<uint8_t>(s.day);
  hour = static_cast<uint8_t>(s.hour);
  minute = static_cast<uint8_t>(s.minute);
  second = static_cast<uint8_t>(s.second);
}
// At most 8 bytes are kept and no closing zero is stored, so the bytes mean something only
// together with nameLength. The comment below is held the same way in 40.
void InvoiceEntry::setName(std::string_view cp437) {
  nameLength = static_cast<uint8_t>(std::min(cp437.size(), sizeof nameBytes));
  std::copy_n(cp437.data(), nameLength, nameBytes);
}
void InvoiceEntry::setComment(std::string_view cp437) {
  commentLength = static_cast<uint8_t>(std::min(cp437.size(), sizeof commentBytes));
  std::copy_n(cp437.data(), commentLength, commentBytes);
}

// A record has to pass the use, the date range and, if names are given, the name. Both ends of the
// range belong to it, and dates as YYYYMMDD compare as plain numbers in calendar order.
bool invoiceSelects(const InvoiceSelection& selection, logs::RecordView record) {
  if (std::find(selection.uses.begin(), selection.uses.end(), useKeyOf(record)) ==
      selection.uses.end())
    return false;
  const logs::RecordDates dates = logs::recordDates(record);
  if (dates.on < selection.from || dates.on > selection.to) return false;
  if (selection.names.empty()) return true;
  const FieldKey name = nameKeyOf(record);
  return std::find(selection.names.begin(), selection.names.end(), name) != selection.names.end();
}

// Reads payDays, so that has to be settled before the call; a later change to it leaves due as it
// was.
void setInvoiceDate(Invoice& invoice, int year, int month, int day) {
  platform::Stamp s;
  s.year = year;
  s.month = month;
  s.day = day;
  invoice.date = dayText(s);
  invoice.issued = year * 10000 + month * 100 + day;
  invoice.due = 0;
  if (invoice.payDays < 0) return;
  using namespace std::chrono;
  // Days are added on the calendar's day count and turned back into a date, which takes care of
  // month lengths and leap years: 14 days after 2026-11-20 give 20261204.
  const year_month_day due{sys_days(std::chrono::year(year) / month / day) +
                           std::chrono::days(invoice.payDays)};
  invoice.due =
      int(due.year()) * 10000 + int(unsigned(due.month())) * 100 + int(unsigned(due.day()));
}

std::vector<std::string> postalLines(const Party& p) {
  std::vector<std::string> lines;
  const auto add = [&](const std::string& line) {
    if (!line.empty()) lines.push_back(line);
  };
  add(p.name);
  add(p.street);
  // The blank stands between postcode and city only when both are there. With neither, the line is
  // empty and add drops it.
  add(p.postcode + (p.postcode.empty() || p.city.empty() ? "" : " ") + p.city);
  add(p.country);
  return lines;
}

// Prints invoice.due, so setInvoiceDate has to have run; a due of 0 would read 0000-00-00. With 0
// days to pay in, the date named is that of the invoice itself.
std::string paymentTermsText(const Invoice& invoice) {
  if (invoice.payDays < 0) return {};
  const std::string by = dateText(invoice.due);
  if (invoice.payDays == 0) return "Payable on receipt, by " + by + ", without deduction";
  return "Payable within " + std::to_string(invoice.payDays) +
         (invoice.payDays == 1 ? " day" : " days") + ", by " + by + ", without deduction";
}

std::vector<std::string> paymentLines(const Invoice& invoice) {
  std::vector<std::string> lines;
  if (std::string terms = paymentTermsText(invoice); !terms.empty())
    lines.push_back(std::move(terms));
  const Party& s = invoice.seller;
  if (!s.iban.empty()) {
    std::string iban;  // in groups of four, as printed on a bill
    // A blank goes before the characters at 4, 8 and so on, so "DE02120300" reads "DE02 1203 00"
    // with no blank at either end.
    for (size_t i = 0; i < s.iban.size(); ++i)
      iban += (i > 0 && i % 4 == 0 ? " " : "") + s.iban.substr(i, 1);
    lines.push_back("Bank transfer to IBAN " + iban + (s.bic.empty() ? "" : ", BIC " + s.bic) +
                    (invoice.number.empty() ? "" : ", reference " + invoice.number));
  }
  if (!s.vat.empty()) lines.push_back("Our VAT ID: " + s.vat);
  if (!invoice.buyer.vat.empty()) lines.push_back("Your VAT ID: " + invoice.buyer.vat);
  if (!invoice.buyer.reference.empty())
    lines.push_back("Your reference: " + invoice.buyer.reference);
  // Reverse charge goes before an exemption: a customer with both gets the first sentence alone.
  if (invoice.buyer.reverseCharge)
    lines.push_back("Reverse charge: the VAT is owed by the recipient");
  else if (!invoice.buyer.exempt.empty())
    lines.push_back("No VAT charged: " + invoice.buyer.exempt);
  return lines;
}

std::string dayText(const platform::Stamp& s) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", s.year, s.month, s.day);
  return text;
}

// Takes the number apart by its decimal places: 20261103 gives 2026, then 202611 % 100 = 11, then
// 3.
std::string dateText(int32_t d) {
  platform::Stamp s;
  s.year = d / 10000;
  s.month = d / 100 % 100;
  s.day = d % 100;
  return dayText(s);
}

// Expects a fresh Invoice, since entries, subtotal and warnings are added to and not cleared
// first, and a selection with at least one use, since uses[0] is read for the customer. On failure
// the invoice may be partly filled and is not for writing.
int collectInvoice(const logs::Selection& settings, logs::RecordSource& source,
                   const InvoiceSelection& selection, const Rates* rates, Invoice& invoice,
                   std::string& failure, bool* readError) {
  // Asked before the scan, so that a long log is not read for an invoice that could have no
  // digest.
  if (!digest::sha256Available(failure)) return kInvoiceFailure;
  digest::Sha256Stream digest;
  invoice.from = selection.from;
  invoice.to = selection.to;
  // One empty text per use asked for, as takeEntry writes to them by position.
  invoice.uses.assign(selection.uses.size(), {});
  if (rates != nullptr) {
    invoice.currency = rates->currency;
    invoice.decimals = rates->decimals;
    invoice.sender = rates->from;
    if (const CustomerAddress* a = addressOf(*rates, selection.uses[0]))
      invoice.customer = a->lines;
    invoice.hasTax = rates->hasTax;
    invoice.taxBasisPoints = rates->taxBasisPoints;
    invoice.seller = rates->seller;
    if (const Party* p = customerOf(*rates, selection.uses[0])) invoice.buyer = *p;
    // The head of a rates file with the fields alone.
    if (invoice.sender.empty()) invoice.sender = postalLines(invoice.seller);
    if (invoice.customer.empty()) invoice.customer = postalLines(invoice.buyer);
    // A negative number of days means none given. If the seller has none either, payDays stays
    // negative and the invoice carries no terms.
    invoice.payDays = invoice.buyer.days >= 0 ? invoice.buyer.days : invoice.seller.days;
    // An exempt or reverse-charge customer pays no VAT of ours.
    if (!invoice.buyer.exempt.empty() || invoice.buyer.reverseCharge) {
      // Cleared before the totals are worked out, so the tax becomes 0 and its line is left out;
      // paymentLines still gives the reason from the buyer's fields.
      invoice.hasTax = false;
      invoice.taxBasisPoints = 0;
    }
  }

  // Every record of the range to the sink, which selects by whole fields.
  logs::Selection all = settings;
  // The search filters of the settings are emptied on a copy. Left in place, they could hold back
  // records that invoiceSelects would take, and the invoice would be short without a word.
  all.searchOption = 0;
  all.searchNames = {};
  all.searchUses = {};
  all.searchComment.clear();
  all.startDate = selection.from;
  all.stopDate = selection.to;
  Collecting c{&selection, rates, &invoice, &digest, {}};
  logs::ScanSink sink;
  sink.context = &c;
  sink.entry = takeEntry;
  // Has the scan go by the log-on stamp, the same day that invoiceSelects tests.
  sink.dateRule = logs::DateRule::logOnStamp;
  logs::ScanTotals totals;
  if (const int error = logs::runScan(all, source, sink, totals, readError)) {
    // Holds takeEntry's reason when that stopped the scan, and is empty when the error came from
    // elsewhere.
    failure = c.failure;
    return error;
  }
  if (invoice.entries.empty()) {
    std::string use;
    for (const FieldKey& key : selection.uses) {
      if (!use.empty()) use += ", ";
      reports::appendCp437AsUtf8(use, reinterpret_cast<const uint8_t*>(&key.word), key.length);
    }
    failure = "no entries of " + use + (selection.names.empty() ? "" : " by those names") +
              " with a log-on from " + dateText(selection.from) + " to " + dateText(selection.to) +
              "; no invoice written";
    return kInvoiceFailure;
  }
  // The customer's use as its entries log it, or as it was asked for.
  const FieldKey& first = selection.uses[0];
  // The first use may have no entries although another one has; then the text comes from the key
  // that was asked for.
  invoice.use = !invoice.uses[0].empty()
                    ? invoice.uses[0]
                    : std::string(reinterpret_cast<const char*>(&first.word), first.length);
  // By log-on, ties in ledger order: in place, the entries being many.
  std::sort(invoice.entries.begin(), invoice.entries.end(),
            [](const InvoiceEntry& a, const InvoiceEntry& b) {
              // std::sort may swap equal elements, so the sequence is compared too; without it,
              // entries of the same second could change places.
              const uint64_t x = stampOrder(a.logOn()), y = stampOrder(b.logOn());
              return x != y ? x < y : a.sequence < b.sequence;
            });

  // Tax is taken once, on the sum, and not line by line, so no rounding of single lines adds up in
  // it.
  invoice.tax = invoice.hasTax ? taxAmount(invoice.subtotal, invoice.taxBasisPoints) : 0;
  invoice.total = invoice.subtotal;
  if (!addMoney(invoice.total, invoice.tax)) {
    failure = "an amount beyond 10^15 minor units of the currency";
    return kInvoiceFailure;
  }
  invoice.digest = digest::hexOf(digest.finish()).substr(0, 32);
  return 0;
}

// Builds the page in text, one line at a time in line, which endLine leaves empty for the next.
// Widths are measured over the entries first, because the rows are passed on before the last one
// has been seen.
int writeInvoiceText(reports::ReportChannel& out, const Invoice& invoice, bool utf8) {
  std::string text, line;
  // Written on in pieces: the text of a large invoice is never whole.
  const auto pass = [&]() -> int {
    const int error = out.append(text);
    text.clear();
    return error;
  };
  const auto money = [&](int64_t minor) { return formatAmount(minor, invoice.decimals); };
  const auto lines = [&](const std::vector<std::string>& all, size_t indent) {
    for (const std::string& s : all) wrapWords(text, s, indent, 80);
    if (!all.empty()) text += '\n';
  };
  lines(invoice.sender, 0);
  lines(invoice.customer, 4);
  line = "INVOICE";
  if (!invoice.number.empty()) line += " " + invoice.number;
  // The date at the right end of the line, or of the next one when a long
  // number leaves no room.
  const std::string date = "Date: " + invoice.date;
  // The 1 keeps a blank between number and date. "INVOICE 2026-1" takes 14 columns and the date
  // 16, so both fit and padLeft puts 50 blanks between them.
  if (platform::utf8Columns(line) + 1 + platform::utf8Columns(date) > 80) endLine(text, line);
  padLeft(line, date, 80 - platform::utf8Columns(line));
  endLine(text, line);
  line = "Use: ";
  putCp437(line, usesText(invoice), utf8);
  line += "   Period: " + dateText(invoice.from) + " to " + dateText(invoice.to);
  endLine(text, line);
  text += '\n';

  // The figures as wide as they need; the comment the rest, in lines.
  size_t wWorked = 6, wBilled = 6, wRate = 6, wAmount = 6;
  for (const InvoiceEntry& e : invoice.entries) {
    wWorked = std::max(wWorked, reports::formatHms(e.worked).size());
    wBilled = std::max(wBilled, reports::formatHms(e.billed).size());
    wRate = std::max(wRate, money(e.perHour).size());
    wAmount = std::max(wAmount, money(e.amount).size());
  }
  wAmount = std::max({wAmount, money(invoice.total).size(), money(invoice.subtotal).size()});
  // Date 10, name 8, the four figures and the blanks between. At the least widths this is 48,
  // leaving 32 for the comment. Once it is over 68 the comment keeps 12 columns, and the lines
  // grow beyond 80.
  const size_t fixed = 10 + 1 + 8 + 1 + 1 + wWorked + 1 + wBilled + 1 + wRate + 1 + wAmount;
  const size_t wComment = fixed + 12 <= 80 ? 80 - fixed : 12;
  padRight(line, "DATE", 11);
  padRight(line, "NAME", 9);
  padRight(line, "COMMENT", wComment + 1);
  padLeft(line, "WORKED", wWorked);
  line += ' ';
  padLeft(line, "BILLED", wBilled);
  line += ' ';
  padLeft(line, "RATE/H", wRate);
  line += ' ';
  padLeft(line, "AMOUNT", wAmount);
  endLine(text, line);
  std::vector<std::string> comment;
  for (const InvoiceEntry& e : invoice.entries) {
    padRight(line, dayText(e.logOn()), 11);
    std::string name;
    putCp437(name, e.name(), utf8);
    padRight(line, name, 9);
    commentLines(comment, e.comment(), wComment);
    std::string part;
    if (!comment.empty()) putCp437(part, comment[0], utf8);
    // Padded even when there is no comment, or the figures would slip to the left.
    padRight(line, part, wComment + 1);
    padLeft(line, reports::formatHms(e.worked), wWorked);
    line += ' ';
    padLeft(line, reports::formatHms(e.billed), wBilled);
    line += ' ';
    padLeft(line, money(e.perHour), wRate);
    line += ' ';
    padLeft(line, money(e.amount), wAmount);
    endLine(text, line);
    for (size_t i = 1; i < comment.size(); ++i) {  // nothing of a long comment is cut off
      // 20 blanks are the 11 of the date and the 9 of the name, which puts the further lines under
      // the start of the comment.
      line.assign(20, ' ');
      putCp437(line, comment[i], utf8);
      endLine(text, line);
    }
    if (text.size() >= kTextPiece)
      if (const int error = pass()) return error;
  }
  text += '\n';
  const auto total = [&](const std::string& label, int64_t minor) {
    // Label, blank and amount add up to 80 columns, so the totals end at the right edge of a table
    // of normal width.
    padLeft(line, label, 80 - wAmount - 1);
    line += ' ';
    padLeft(line, money(minor), wAmount);
    endLine(text, line);
  };
  const std::string currency = invoice.currency.empty() ? "" : " " + invoice.currency;
  total(netLabel(invoice) + currency, invoice.subtotal);
  if (invoice.hasTax) total(taxLabel(invoice) + currency, invoice.tax);
  total(grossLabel(invoice) + currency, invoice.total);
  text += '\n';
  const std::vector<std::string> payment = paymentLines(invoice);
  for (const std::string& p : payment) wrapWords(text, p, 0, 80);
  if (!payment.empty()) text += '\n';
  line = reports::entriesText(invoice.entries.size()) + ". SHA-256 of their records:";
  endLine(text, line);
  line = invoice.digest;
  endLine(text, line);
  return pass();
}

// Writes the header row even when there are no entries. Rows gather in out and go to the channel
// in pieces; the last append sends what remains.
int writeInvoiceCsv(reports::ReportChannel& channel, const Invoice& invoice) {
  std::string out;
  reports::CsvRow head(out);
  head.field("invoice").field("date").field("use").field("name").field("comment");
  head.field("worked").field("billed").field("rate").field("amount").field("currency").end();
  for (const InvoiceEntry& e : invoice.entries) {
    reports::CsvRow row(out);
    row.field(invoice.number).field(dayText(e.logOn()));
    // Names the use the entry was logged under, so an invoice over several uses can be booked by
    // use; the invoice's own use serves if there is no such place in the list.
    const std::string& use = e.use < invoice.uses.size() ? invoice.uses[e.use] : invoice.use;
    row.cp437Field(reinterpret_cast<const uint8_t*>(use.data()), use.size());
    row.cp437Field(reinterpret_cast<const uint8_t*>(e.name().data()), e.name().size());
    row.cp437Field(reinterpret_cast<const uint8_t*>(e.comment().data()), e.comment().size());
    row.figure(reports::formatHms(e.worked)).figure(reports::formatHms(e.billed));
    row.figure(formatMoney(e.perHour, invoice.decimals));
    row.figure(formatMoney(e.amount, invoice.decimals)).field(invoice.currency).end();
    if (out.size() >= kTextPiece) {
      if (const int error = channel.append(out)) return error;
      out.clear();
    }
  }
  return channel.append(out);
}

}  // namespace billing
