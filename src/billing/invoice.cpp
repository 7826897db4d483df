#include "billing/invoice.h"

#include <algorithm>
#include <cstdio>

#include "billing/summary.h"
#include "digest/sha256.h"
#include "records/stamp_text.h"
#include "reports/csv.h"

namespace billing {

namespace {

struct Collecting {
  const InvoiceSelection* selection;
  const Rates* rates;
  Invoice* invoice;
  digest::Sha256Stream* digest;
  std::vector<uint64_t> order;  // the log-on stamp of each entry, as one number
  std::string failure;
};

uint64_t stampOrder(const platform::Stamp& s) {
  return (((uint64_t(s.year) * 13 + uint64_t(s.month)) * 32 + uint64_t(s.day)) * 24 +
          uint64_t(s.hour)) *
             3600 +
         uint64_t(s.minute) * 60 + uint64_t(s.second);
}

std::string timeText(const platform::Stamp& s) {
  return records::stampText({s.year, s.month, s.day, s.hour, s.minute, s.second});
}

int takeEntry(void* context, logs::RecordView record, int64_t seconds) {
  Collecting& c = *static_cast<Collecting*>(context);
  if (!invoiceSelects(*c.selection, record)) return 0;
  c.digest->add(record.bytes, records::kLogRecordSize);
  InvoiceEntry e;
  e.logOn = record.logOn();
  e.name = std::string(record.name());
  while (!e.name.empty() && e.name.back() == ' ') e.name.pop_back();
  e.comment = std::string(record.comment());
  Invoice& invoice = *c.invoice;
  if (invoice.entries.empty()) {
    std::string use(record.use());
    while (!use.empty() && use.back() == ' ') use.pop_back();
    invoice.use = use;
  }
  // A log-off before the log-on bills nothing and is named; an entry
  // without real stamps is one of no time.
  if (c.rates != nullptr)
    if (std::string w = backwardsEntryWarning(record, seconds); !w.empty())
      invoice.warnings.push_back(std::move(w));
  e.worked = seconds > 0 ? seconds : 0;
  if (c.rates == nullptr) {  // the digest alone
    c.order.push_back(stampOrder(e.logOn));
    invoice.entries.push_back(std::move(e));
    return 0;
  }
  e.billed = billedSeconds(seconds, c.rates->rules);
  const RateLine* rate = findRate(*c.rates, useKeyOf(record), nameKeyOf(record));
  if (rate == nullptr) {
    std::string shown;
    reports::appendCp437AsUtf8(shown, reinterpret_cast<const uint8_t*>(e.name.data()),
                               e.name.size());
    c.failure = "no rate prices " + shown + "'s entry of " + timeText(e.logOn) +
                " (a rate line for its use and name, its use, its name or * *)";
    return kInvoiceFailure;
  }
  e.perHour = rate->perHour;
  if (!entryAmount(e.billed, e.perHour, e.amount) || !addMoney(invoice.subtotal, e.amount)) {
    c.failure = "an amount beyond 10^15 minor units of the currency";
    return kInvoiceFailure;
  }
  c.order.push_back(stampOrder(e.logOn));
  invoice.entries.push_back(std::move(e));
  return 0;
}

// Code page 437 text for a text invoice, and how many columns it takes.
void putCp437(std::string& out, std::string_view cp437, bool utf8) {
  reports::appendCp437ForTerminal(out, cp437, utf8);
}

size_t columnsOf(std::string_view utf8) {
  size_t n = 0;
  for (char c : utf8) n += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  return n;
}

void padLeft(std::string& out, const std::string& text, size_t width) {
  const size_t n = columnsOf(text);
  if (n < width) out.append(width - n, ' ');
  out += text;
}

void padRight(std::string& out, const std::string& text, size_t width) {
  out += text;
  const size_t n = columnsOf(text);
  if (n < width) out.append(width - n, ' ');
}

void endLine(std::string& out, std::string& line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  out += line;
  out += '\n';
  line.clear();
}

}  // namespace

bool invoiceSelects(const InvoiceSelection& selection, logs::RecordView record) {
  if (!(useKeyOf(record) == selection.use)) return false;
  const logs::RecordDates dates = logs::recordDates(record);
  if (dates.on < selection.from || dates.on > selection.to) return false;
  if (selection.names.empty()) return true;
  const FieldKey name = nameKeyOf(record);
  return std::find(selection.names.begin(), selection.names.end(), name) != selection.names.end();
}

std::string dayText(const platform::Stamp& s) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", s.year, s.month, s.day);
  return text;
}

std::string dateText(int32_t d) {
  platform::Stamp s;
  s.year = d / 10000;
  s.month = d / 100 % 100;
  s.day = d % 100;
  return dayText(s);
}

int collectInvoice(const logs::Selection& settings, logs::RecordSource& source,
                   const InvoiceSelection& selection, const Rates* rates, Invoice& invoice,
                   std::string& failure, bool* readError) {
  if (!digest::sha256Available(failure)) return kInvoiceFailure;
  digest::Sha256Stream digest;
  invoice.from = selection.from;
  invoice.to = selection.to;
  if (rates != nullptr) {
    invoice.currency = rates->currency;
    invoice.decimals = rates->decimals;
    invoice.sender = rates->from;
    if (const CustomerAddress* a = addressOf(*rates, selection.use)) invoice.customer = a->lines;
    invoice.hasTax = rates->hasTax;
    invoice.taxBasisPoints = rates->taxBasisPoints;
  }

  // Every record of the range to the sink, which selects by whole fields.
  logs::Selection all = settings;
  all.searchOption = 0;
  all.searchNames = {};
  all.searchUses = {};
  all.searchComment.clear();
  all.startDate = selection.from;
  all.stopDate = selection.to;
  Collecting c{&selection, rates, &invoice, &digest, {}, {}};
  logs::ScanSink sink;
  sink.context = &c;
  sink.entry = takeEntry;
  sink.dateRule = logs::DateRule::logOnStamp;
  logs::ScanTotals totals;
  if (const int error = logs::runScan(all, source, sink, totals, readError)) {
    failure = c.failure;
    return error;
  }
  if (invoice.entries.empty()) {
    std::string use;
    reports::appendCp437AsUtf8(use, reinterpret_cast<const uint8_t*>(&selection.use.word),
                               selection.use.length);
    failure = "no entries of " + use + (selection.names.empty() ? "" : " by those names") +
              " with a log-on from " + dateText(selection.from) + " to " + dateText(selection.to) +
              "; no invoice written";
    return kInvoiceFailure;
  }
  // By log-on, ties in ledger order.
  std::vector<uint32_t> index(invoice.entries.size());
  for (uint32_t i = 0; i < index.size(); ++i) index[i] = i;
  std::stable_sort(index.begin(), index.end(),
                   [&](uint32_t a, uint32_t b) { return c.order[a] < c.order[b]; });
  std::vector<InvoiceEntry> sorted;
  sorted.reserve(index.size());
  for (uint32_t i : index) sorted.push_back(std::move(invoice.entries[i]));
  invoice.entries.swap(sorted);

  invoice.tax = invoice.hasTax ? taxAmount(invoice.subtotal, invoice.taxBasisPoints) : 0;
  invoice.total = invoice.subtotal;
  if (!addMoney(invoice.total, invoice.tax)) {
    failure = "an amount beyond 10^15 minor units of the currency";
    return kInvoiceFailure;
  }
  invoice.digest = digest::hexOf(digest.finish()).substr(0, 32);
  return 0;
}

void writeInvoiceText(std::string& out, const Invoice& invoice, bool utf8) {
  std::string line;
  const auto money = [&](int64_t minor) { return formatMoney(minor, invoice.decimals); };
  for (const std::string& s : invoice.sender) {
    line = s;
    endLine(out, line);
  }
  if (!invoice.sender.empty()) out += '\n';
  for (const std::string& s : invoice.customer) {
    line = "    " + s;
    endLine(out, line);
  }
  if (!invoice.customer.empty()) out += '\n';
  line = "INVOICE";
  if (!invoice.number.empty()) line += " " + invoice.number;
  // The date at the right end of the line, or of the next one when a long
  // number leaves no room.
  const std::string date = "Date: " + invoice.date;
  if (columnsOf(line) + 1 + columnsOf(date) > 80) endLine(out, line);
  padLeft(line, date, 80 - columnsOf(line));
  endLine(out, line);
  line = "Use: ";
  putCp437(line, invoice.use, utf8);
  line += "   Period: " + dateText(invoice.from) + " to " + dateText(invoice.to);
  endLine(out, line);
  out += '\n';

  // The figures as wide as they need; the comment the rest, in lines.
  struct Figures {
    std::string worked, billed, rate, amount;
  };
  std::vector<Figures> figures;
  figures.reserve(invoice.entries.size());
  size_t wWorked = 6, wBilled = 6, wRate = 4, wAmount = 6;
  for (const InvoiceEntry& e : invoice.entries) {
    Figures f{reports::formatHms(e.worked), reports::formatHms(e.billed), money(e.perHour),
              money(e.amount)};
    wWorked = std::max(wWorked, f.worked.size());
    wBilled = std::max(wBilled, f.billed.size());
    wRate = std::max(wRate, f.rate.size());
    wAmount = std::max(wAmount, f.amount.size());
    figures.push_back(std::move(f));
  }
  wAmount = std::max({wAmount, money(invoice.total).size(), money(invoice.subtotal).size()});
  const size_t fixed = 10 + 1 + 8 + 1 + 1 + wWorked + 1 + wBilled + 1 + wRate + 1 + wAmount;
  const size_t wComment = fixed + 12 <= 80 ? 80 - fixed : 12;
  const auto head = [&] {
    padRight(line, "DATE", 11);
    padRight(line, "NAME", 9);
    padRight(line, "COMMENT", wComment + 1);
    padLeft(line, "WORKED", wWorked);
    line += ' ';
    padLeft(line, "BILLED", wBilled);
    line += ' ';
    padLeft(line, "RATE", wRate);
    line += ' ';
    padLeft(line, "AMOUNT", wAmount);
    endLine(out, line);
  };
  head();
  for (size_t i = 0; i < invoice.entries.size(); ++i) {
    const InvoiceEntry& e = invoice.entries[i];
    const Figures& f = figures[i];
    padRight(line, dayText(e.logOn), 11);
    std::string name;
    putCp437(name, e.name, utf8);
    padRight(line, name, 9);
    std::string_view comment = e.comment;
    std::string part;
    putCp437(part, comment.substr(0, wComment), utf8);
    comment.remove_prefix(std::min(comment.size(), wComment));
    padRight(line, part, wComment + 1);
    padLeft(line, f.worked, wWorked);
    line += ' ';
    padLeft(line, f.billed, wBilled);
    line += ' ';
    padLeft(line, f.rate, wRate);
    line += ' ';
    padLeft(line, f.amount, wAmount);
    endLine(out, line);
    while (!comment.empty()) {  // nothing of a long comment is cut off
      line.assign(20, ' ');
      putCp437(line, comment.substr(0, wComment), utf8);
      comment.remove_prefix(std::min(comment.size(), wComment));
      endLine(out, line);
    }
  }
  out += '\n';
  const auto total = [&](const std::string& label, int64_t minor) {
    padLeft(line, label, 80 - wAmount - 1);
    line += ' ';
    padLeft(line, money(minor), wAmount);
    endLine(out, line);
  };
  const std::string currency = invoice.currency.empty() ? "" : " " + invoice.currency;
  total("Subtotal" + currency, invoice.subtotal);
  if (invoice.hasTax)
    total("Tax " + formatPercent(invoice.taxBasisPoints) + "%" + currency, invoice.tax);
  total("Total" + currency, invoice.total);
  out += '\n';
  line = std::to_string(invoice.entries.size()) + " entries. SHA-256 of their records:";
  endLine(out, line);
  line = invoice.digest;
  endLine(out, line);
}

void writeInvoiceCsv(std::string& out, const Invoice& invoice) {
  reports::CsvRow head(out);
  head.field("invoice").field("date").field("use").field("name").field("comment");
  head.field("worked").field("billed").field("rate").field("amount").field("currency").end();
  for (const InvoiceEntry& e : invoice.entries) {
    reports::CsvRow row(out);
    row.field(invoice.number).field(dayText(e.logOn));
    row.cp437Field(reinterpret_cast<const uint8_t*>(invoice.use.data()), invoice.use.size());
    row.cp437Field(reinterpret_cast<const uint8_t*>(e.name.data()), e.name.size());
    row.cp437Field(reinterpret_cast<const uint8_t*>(e.comment.data()), e.comment.size());
    row.figure(reports::formatHms(e.worked)).figure(reports::formatHms(e.billed));
    row.figure(formatMoney(e.perHour, invoice.decimals));
    row.figure(formatMoney(e.amount, invoice.decimals)).field(invoice.currency).end();
  }
}

}  // namespace billing
