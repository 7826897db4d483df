/*
 * Turns the words of the invoice subcommand into a bill for one customer's period, or into the
 * digest of the same entries. runInvoiceCommand checks the options, builds the selection, loads
 * the rates and hands a table of formats to batch::runFormat. The format's function calls collect
 * first, which gathers the invoice from the logs, and only then writes to the channel. Both sides
 * share a Prepared that lives in runInvoiceCommand and is reached through request.prepared. Bad
 * arguments end before the run; errors during it travel back as the format's return value, with
 * their text in run.failure.
 */
#include "tallysum/invoice_command.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "billing/einvoice.h"
#include "billing/invoice.h"
#include "billing/invoice_pdf.h"
#include "platform/dos.h"
#include "platform/output_terminal.h"
#include "tallysum/batch.h"

namespace tallysum {

namespace {

using batch::extraValue;

// rates and digest carry no value: their presence in request.extra is the whole answer.
constexpr batch::ExtraOption kInvoiceOptions[] = {
    {"rates", false},
    {"rates-file", true},
    {"number", true},
    {"digest", false},
};

// What the command read before the run.
struct Prepared {
  // Not loaded for --digest, which runs before loadRates; collect then passes a null pointer in
  // its place.
  billing::Rates rates;
  billing::InvoiceSelection selection;
  std::string number;
};

// The first step of each format: returns 0 with invoice filled, or the code its caller must return
// at once. request.prepared is cast back from a void pointer, so it must point to a Prepared.
// Without priced, no rates are passed and a missing number brings no warning.
int collect(batch::FormatRun& run, billing::Invoice& invoice, bool priced) {
  const Prepared& p = *static_cast<const Prepared*>(run.request.prepared);
  const int error =
      billing::collectInvoice(run.request.settings, run.source, p.selection,
                              priced ? &p.rates : nullptr, invoice, run.failure, &run.readError);
  // kInvoiceFailure comes with a text in run.failure, which gets the command's prefix here. The
  // code is then translated to the one the batch runner knows; other errors pass through
  // unchanged.
  if (error == billing::kInvoiceFailure) run.failure = "invoice: " + run.failure;
  if (error != 0) return error == billing::kInvoiceFailure ? batch::kFormatFailure : error;
  invoice.number = p.number;
  // The invoice bears the day of the run, not the end of its period.
  const platform::Stamp today = platform::readClock();
  billing::setInvoiceDate(invoice, today.year, today.month, today.day);
  // Warnings go to standard error, so they cannot mix with an invoice on standard output.
  for (const std::string& w : invoice.warnings)
    std::fprintf(stderr, "tallysum: invoice: warning: %s\n", w.c_str());
  // An e-invoice without a number is refused instead.
  const std::string& format = run.request.format;
  if (priced && invoice.number.empty() && format != "xrechnung" && format != "cii")
    std::fputs("tallysum: invoice: warning: no --number; every invoice needs one\n", stderr);
  return 0;
}

int writeText(batch::FormatRun& run) {
  billing::Invoice invoice;
  if (const int error = collect(run, invoice, true)) return error;
  if (const int error =
          billing::writeInvoiceText(run.out, invoice, platform::standardOutputTerminal().utf8))
    return error;
  // The flush belongs to the result: an error in writing the last bytes may show only here.
  return run.out.flush();
}

int writeCsv(batch::FormatRun& run) {
  billing::Invoice invoice;
  if (const int error = collect(run, invoice, true)) return error;
  if (const int error = billing::writeInvoiceCsv(run.out, invoice)) return error;
  return run.out.flush();
}

int writePdf(batch::FormatRun& run) {
  billing::Invoice invoice;
  if (const int error = collect(run, invoice, true)) return error;
  const int error = billing::writeInvoicePdf(invoice, run.out, run.failure);
  // The writer has two kinds of error, as in collect: one with its text in run.failure, which
  // needs the prefix and the translated code, and plain codes, which are returned as they are.
  if (error == billing::kInvoiceFailure) {
    run.failure = "invoice: " + run.failure;
    return batch::kFormatFailure;
  }
  if (error != 0) return error;
  return run.out.flush();
}

// The e-invoice, refused whole with what it lacks before a byte of it is
// written.
int writeEInvoice(batch::FormatRun& run, billing::EInvoiceKind kind) {
  billing::Invoice invoice;
  if (const int error = collect(run, invoice, true)) return error;
  // Must follow collect, which puts in the number and the date, so that the finished invoice is
  // judged.
  const std::vector<std::string> problems = billing::eInvoiceProblems(invoice, kind);
  if (!problems.empty()) {
    run.failure = "invoice: not an e-invoice the receiver's rules accept; it needs ";
    // The problems are joined into one line: two of them, A and B, read "A; B".
    for (size_t i = 0; i < problems.size(); ++i) run.failure += (i > 0 ? "; " : "") + problems[i];
    return batch::kFormatFailure;
  }
  if (const int error = billing::writeEInvoice(run.out, invoice, kind)) return error;
  return run.out.flush();
}
// A Format holds a plain function pointer with no room for the kind, so each kind has its own
// small function.
int writeXrechnung(batch::FormatRun& run) {
  return writeEInvoice(run, billing::EInvoiceKind::xrechnung);
}
int writeCii(batch::FormatRun& run) {
  return writeEInvoice(run, billing::EInvoiceKind::cii);
}

// --digest: the digest of the same selection, nothing priced.
int writeDigest(batch::FormatRun& run) {
  billing::Invoice invoice;
  if (const int error = collect(run, invoice, false)) return error;
  if (const int error = run.out.append(invoice.digest + "\n")) return error;
  return run.out.flush();
}

// formatOfName also searches these names as file extensions, so a new row is chosen by its
// extension too.
constexpr batch::Format kInvoiceFormats[] = {
    {"text", writeText},           {"pdf", writePdf}, {"csv", writeCsv},
    {"xrechnung", writeXrechnung}, {"cii", writeCii},
};
// A table of one row: --digest is refused together with --format, so the format is empty and the
// first row is taken.
constexpr batch::Format kDigestFormat[] = {{"digest", writeDigest}};

// The format named by -o's extension, in any case; empty for none known.
std::string formatOfName(const std::string& path) {
  const size_t dot = path.rfind('.');
  // A slash after the last dot means that the dot belongs to a directory: "out.d/bill" has no
  // extension, while "out.d/BILL.PDF" gives "pdf".
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return {};
  std::string extension = path.substr(dot + 1);
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // These two extensions differ from their formats' names; the others are found in the table.
  if (extension == "txt") return "text";
  if (extension == "xml") return "xrechnung";
  for (const batch::Format& f : kInvoiceFormats)
    if (extension == f.name) return f.name;
  return {};
}

}  // namespace

int runInvoiceCommand(int argc, char** argv) {
  batch::Request request;
  // Empty slots: what was not given stays empty.
  request.settings.searchNames = {};
  request.settings.searchUses = {};
  request.settings.searchComment.clear();
  std::string error;
  if (!batch::parseRequest(argc, argv, kInvoiceOptions, request, error))
    return batch::fail(batch::kBadArguments, "invoice: " + error);
  // Comes before the checks below, so that --help works without --use and the dates.
  if (request.help) {
    std::fputs(batch::usageText(), stdout);
    return batch::kOk;
  }
  const TotalsSettings& s = request.settings;
  const auto bad = [](const std::string& what) {
    return batch::fail(batch::kBadArguments, "invoice: " + what);
  };
  // Values fill the slots from the first on, so an empty first slot means that no use was given,
  // or an empty one first.
  if (s.searchUses[0].empty()) return bad("--use USE is needed: the customer's use");
  // Asks optionGiven and not searchOption, which parseRequest sets even without --option.
  if (!s.searchComment.empty() || request.optionGiven)
    return bad("an invoice selects by --use and --name alone");
  // parseRequest puts in default dates, so only these flags tell whether the user chose the
  // period.
  if (!request.fromGiven || !request.toGiven)
    return bad("--from DATE and --to DATE are needed: the period");

  Prepared prepared;
  billing::InvoiceSelection& selection = prepared.selection;
  // Several uses of one customer on one bill, under the first one's fields.
  for (const std::string& use : s.searchUses) {
    if (use.empty()) continue;
    billing::FieldKey key;
    if (!billing::fieldKeyOf(use, key) || key.length == 0)
      return bad("--use '" + use + "' is no use of up to 8 characters");
    // A repeated use is taken once and the order is kept: BUD, IT, BUD gives BUD, IT. The order
    // matters, as the first use supplies the customer's fields.
    if (std::find(selection.uses.begin(), selection.uses.end(), key) == selection.uses.end())
      selection.uses.push_back(key);
  }
  for (const std::string& name : s.searchNames) {
    if (name.empty()) continue;
    billing::FieldKey key;
    if (!billing::fieldKeyOf(name, key) || key.length == 0)
      return bad("--name '" + name + "' is no name of up to 8 characters");
    selection.names.push_back(key);
  }
  selection.from = s.startDate;
  selection.to = s.stopDate;
  if (const std::string* number = extraValue(request, "number")) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and accented
    // letters in UTF-8 would be refused as control characters.
    for (char c : *number)
      if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F)
        return bad("--number takes one line of text, without control characters");
    prepared.number = *number;
  }
  // Points at a local variable, which is enough because both calls of runFormat below return
  // before it goes. It must be set ahead of either.
  request.prepared = &prepared;

  // Handled before the extension and the rates are looked at: --digest needs no rates file, and
  // with -o bill.pdf it still writes the digest.
  if (extraValue(request, "digest") != nullptr) {
    if (!request.format.empty()) return bad("--digest prints the digest, not --format");
    return batch::runFormat(request, kDigestFormat);
  }
  // An explicit --format wins over the extension, and the extension over text: --format csv -o
  // bill.pdf writes CSV.
  if (request.format.empty()) request.format = formatOfName(request.output);
  if (request.format.empty()) request.format = "text";
  if (request.format == "pdf" &&
      (request.output.empty() ? platform::standardOutputTerminal().terminal
                              : platform::namesTerminal(request.output)))
    return bad("a PDF is no text for a terminal: give -o FILE.pdf");
  // The rates are read whole before anything is written.
  // Without a rates option, the suite directory's LOGS.RAT.
  std::string ratesFile;
  // The returned value is not needed, since an invoice is priced either way. error is still empty
  // after the successful parse, so any text in it now comes from this call.
  batch::ratesAsked(request, ratesFile, error);
  if (!error.empty()) return bad(error);
  // The arguments were in order but the rates could not be loaded, hence kFailed and not
  // kBadArguments.
  if (!billing::loadRates(ratesFile, prepared.rates, error))
    return batch::fail(batch::kFailed, error);
  // Only a file named by --rates-file has a path here; it joins the files the run must keep.
  if (!ratesFile.empty()) request.alsoRead.push_back(ratesFile);
  return batch::runFormat(request, kInvoiceFormats);
}

// One literal joined from its lines. Nothing ties it to kInvoiceOptions, kInvoiceFormats or
// formatOfName, so a change there has to be repeated here by hand. The line end at the start sets
// it apart from the text printed before it.
const char* invoiceUsageText() {
  return "\n"
         "tallysum invoice bills one customer's entries of a period: those of the use\n"
         "whose log-on day lies from --from to --to, in the order of their log-on, each\n"
         "with its date, name, comment, time worked, time billed, rate and amount; then\n"
         "the net total, the VAT and the gross total, the sender's and the customer's\n"
         "lines of the rates file, the number and today's date, the payment details\n"
         "(due date and terms, bank, VAT identifiers, the customer's reference) and the\n"
         "SHA-256 of the listed records, by which a later change to exactly those\n"
         "entries can be found.\n"
         "\n"
         "  --use USE                the customer's use, the whole field (BUD is not\n"
         "                           BUDGET), in any case; up to three times for one\n"
         "                           customer's uses on one bill, under the fields of\n"
         "                           the first\n"
         "  --name NAME              only these names, whole fields, up to three times\n"
         "  --from DATE, --to DATE   the period, both needed\n"
         "  --rates                  price by the suite directory's rates file LOGS.RAT\n"
         "                           (also without a rates option)\n"
         "  --rates-file FILE        price by another rates file\n"
         "  --number TEXT            the invoice's number; without one a warning, and an\n"
         "                           e-invoice is refused\n"
         "  --format FORMAT          pdf (A4 pages to print or send), text (80 columns),\n"
         "                           csv (the entries as rows for an accounting\n"
         "                           program), xrechnung (an EN 16931 e-invoice in\n"
         "                           UN/CEFACT CII under the German XRechnung 3.0 rules)\n"
         "                           or cii (the same under EN 16931 alone); default by\n"
         "                           -o's extension (.xml: xrechnung), else text\n"
         "  --digest                 print only the SHA-256 of the same selection\n"
         "\n"
         "Billing: an entry's time is rounded up to whole increments of the rates file,\n"
         "then raised to its minimum; an entry of no time bills nothing. Its amount is\n"
         "the billed seconds times the rate per hour over 3600, rounded half up to the\n"
         "currency's minor unit; the subtotal is the sum of those rounded amounts and\n"
         "the tax is rounded half up once on it. A summary with --rates sums the same\n"
         "rounded figures, so a use's row equals its invoice's subtotal.\n"
         "\n"
         "An e-invoice takes the seller's and the customer's fields of the rates file\n"
         "(man 5 tallix); one the receiver's rules would refuse is not written, and the\n"
         "message names what is missing.\n"
         "\n"
         "Example, November's invoice of the use BUDGET:\n"
         "  tallysum invoice --use BUDGET --from 2026-11-01 --to 2026-11-30 --rates \\\n"
         "    --number 2026-041 -o budget-2026-11.pdf\n";
}

}  // namespace tallysum
