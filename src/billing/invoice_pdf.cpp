/*
 * Sets a finished invoice as an A4 PDF and sends the bytes to a report channel. The column widths
 * are measured once; then the same layout code runs twice over head, rows and totals, first to
 * count the pages and then to draw them. Typesetter holds what the steps share: the position y,
 * which grows downwards, the page numbers and the columns. Its steps rely on being called in the
 * order writeInvoicePdf uses, as they go on from the y left by the one before.
 */
#include "billing/invoice_pdf.h"

#include <algorithm>
#include <unordered_map>

#include "billing/summary.h"
#include "platform/pdf.h"
#include "reports/csv.h"
#include "reports/figures.h"

namespace billing {

namespace {

// A4 in points, with margins of 20 mm.
constexpr double kPageWidth = 595.28, kPageHeight = 841.89, kMargin = 56.7;
// The right and lower edge of the text area, measured from the top left corner. The footer goes
// below kBottom, inside the margin.
constexpr double kRight = kPageWidth - kMargin, kBottom = kPageHeight - kMargin;
constexpr double kGap = 8;
constexpr platform::PdfFont kBody{8.5, false, false}, kHead{8.5, true, false};
constexpr platform::PdfFont kSmall{7.5, false, false}, kDigest{7.5, false, true};
constexpr platform::PdfFont kTitle{18, true, false}, kAddress{10, false, false};

// Passes the document's bytes to the channel given to open as the context, and hands its error
// back unchanged.
int toChannel(void* channel, const char* bytes, size_t count) {
  return static_cast<reports::ReportChannel*>(channel)->append(std::string_view(bytes, count));
}

std::string utf8Of(std::string_view cp437) {
  std::string text;
  reports::appendCp437AsUtf8(text, reinterpret_cast<const uint8_t*>(cp437.data()), cp437.size());
  return text;
}

// The order is that of the page from left to right. measureColumns also counts on the four figures
// standing together from kWorked to kAmount.
enum Column { kDate, kName, kComment, kWorked, kBilled, kRate, kAmount, kColumns };
constexpr const char* kHeads[kColumns] = {"Date",   "Name",   "Comment", "Worked",
                                          "Billed", "Rate/h", "Amount"};
constexpr bool kFigure[kColumns] = {false, false, false, true, true, true, true};

// Both passes must move y by the same amounts and break pages at the same rows, or the page count
// of the first would be wrong in the second. So drawing may decide what is drawn, but not how far
// y moves. The document and the invoice are borrowed and must outlive it.
struct Typesetter {
  platform::PdfDocument& pdf;
  const Invoice& invoice;
  double x[kColumns] = {}, w[kColumns] = {};
  int page = 0;
  int pages = 0;         // known after the first pass
  bool drawing = false;  // the first pass lays out and counts the pages only
  double y = 0;
  // Keyed by the text alone, which is enough because the comment column and its font stay the same
  // through both passes.
  std::unordered_map<std::string, double> heights{};  // of comments met before

  std::string money(int64_t minor) const { return formatAmount(minor, invoice.decimals); }

  // Text drawn, or in the first pass only measured; the height it takes.
  double put(double x0, double y0, double width, const std::string& text,
             const platform::PdfFont& font, platform::PdfAlign align = platform::PdfAlign::left) {
    if (drawing) return pdf.text(x0, y0, width, text, font, align);
    return pdf.measure(width, text, font);
  }

  // The columns: figures as wide as their widest text, the comment the rest.
  void measureColumns() {
    // One sample stands for the dates, and the amount column starts from the total. For the
    // figures, the text with the most characters is kept and measured once at the end, which
    // spares a measurement per entry.
    std::string longest[kColumns] = {"0000-00-00", "", "", "", "", "", money(invoice.total)};
    double nameWidth = 0;
    // Serves as a set, so that a name occurring in many entries is measured once. Its keys point
    // into the entries, which stay put meanwhile.
    std::unordered_map<std::string_view, bool> names;
    for (const InvoiceEntry& e : invoice.entries) {
      // A name is never wrapped: its column holds the widest.
      if (names.emplace(e.name(), true).second)
        nameWidth = std::max(nameWidth, pdf.width(utf8Of(e.name()), kBody));
      const std::string cells[] = {reports::formatHms(e.worked), reports::formatHms(e.billed),
                                   money(e.perHour), money(e.amount)};
      for (int c = kWorked; c <= kAmount; ++c)
        if (cells[c - kWorked].size() > longest[c].size()) longest[c] = cells[c - kWorked];
    }
    double used = 0;
    for (int c = 0; c < kColumns; ++c) {
      if (c == kComment) continue;
      w[c] = std::max(pdf.width(longest[c], kBody), pdf.width(kHeads[c], kHead)) + 1;
      if (c == kName) w[c] = std::max(w[c], nameWidth + 1);
      used += w[c];
    }
    // The total is set in bold: its column must hold it on one line.
    const double total = pdf.width(money(invoice.total), kHead) + 1;
    // The extra width is added to used before the column is set; the other way round the
    // difference would be 0.
    if (total > w[kAmount]) used += total - w[kAmount], w[kAmount] = total;
    // The text area is 481.88 points wide, and the six gaps take 48 of it. If the other columns
    // use 300, the comment gets 133.88; above 343.88 it keeps its 90 and the table runs past the
    // right margin.
    w[kComment] = std::max(90.0, kRight - kMargin - used - kGap * (kColumns - 1));
    double at = kMargin;
    for (int c = 0; c < kColumns; ++c) {
      x[c] = at;
      at += w[c] + kGap;
    }
  }

  void footer() {
    // May be skipped while measuring, as the footer leaves y alone. The page count is not known
    // before the second pass anyway.
    if (!drawing) return;
    std::string text = "Page " + std::to_string(page) + " of " + std::to_string(pages);
    if (!invoice.number.empty()) text = "Invoice " + invoice.number + "  \u00B7  " + text;
    pdf.text(kMargin, kBottom + 14, kRight - kMargin, text, kSmall, platform::PdfAlign::right);
  }

  void columnHeads() {
    if (drawing)
      for (int c = 0; c < kColumns; ++c)
        pdf.text(x[c], y, w[c], kHeads[c], kHead,
                 kFigure[c] ? platform::PdfAlign::right : platform::PdfAlign::left);
    y += pdf.measure(0, "Ag", kHead) + 2;
    if (drawing) pdf.line(kMargin, y, kRight, y, 0.6);
    y += 3;
  }

  void newPage() {
    // Finishes the page before, if there is one. The last page has no successor, so
    // writeInvoicePdf calls its footer itself.
    if (page > 0) {
      footer();
      if (drawing) pdf.endPage();
    }
    ++page;
    y = kMargin;
    if (page > 1) {
      std::string text = "Invoice";
      if (!invoice.number.empty()) text += " " + invoice.number;
      text += " (continued)";
      y += put(kMargin, y, 0, text, kSmall) + 10;
    }
  }

  // The sender at the left and the invoice's facts at the right, each
  // wrapped within its own half so that long lines never meet.
  void firstPageHead() {
    // The facts begin 12 points after the sender's 250, which leaves them 219.88 up to the right
    // margin.
    constexpr double kSenderWidth = 250, kFactsAt = kMargin + kSenderWidth + 12;
    double left = y;
    for (size_t i = 0; i < invoice.sender.size(); ++i)
      left += put(kMargin, left, kSenderWidth, invoice.sender[i], i == 0 ? kHead : kBody);
    double right = y;
    right +=
        put(kFactsAt, right, kRight - kFactsAt, "INVOICE", kTitle, platform::PdfAlign::right) + 4;
    std::vector<std::string> facts;
    if (!invoice.number.empty()) facts.push_back("Number: " + invoice.number);
    facts.push_back("Date: " + invoice.date);
    facts.push_back("Period: " + dateText(invoice.from) + " to " + dateText(invoice.to));
    facts.push_back("Use: " + utf8Of(usesText(invoice)));
    if (invoice.due != 0) facts.push_back("Due: " + dateText(invoice.due));
    if (!invoice.buyer.reference.empty())
      facts.push_back("Your reference: " + invoice.buyer.reference);
    for (const std::string& f : facts)
      right += put(kFactsAt, right, kRight - kFactsAt, f, kBody, platform::PdfAlign::right);
    // The two halves run down on their own, so the address starts below the longer one.
    double address = std::max(left, right) + 24;
    for (const std::string& line : invoice.customer)
      address += put(kMargin, address, 260, line, kAddress);
    y = address + 28;
  }

  // Each row as one line of tabbed cells and, apart, its comment, which may
  // take more lines; the heights of comments met before are remembered.
  void rows() {
    // "Ag" has both a tall letter and one that reaches below the line, and stands for a line of
    // text.
    const double lineHeight = pdf.measure(0, "Ag", kBody);
    std::string name, comment;
    for (const InvoiceEntry& e : invoice.entries) {
      comment.clear();
      reports::appendCp437AsUtf8(comment, reinterpret_cast<const uint8_t*>(e.comment().data()),
                                 e.comment().size());
      double height = lineHeight;
      if (!comment.empty()) {
        auto at = heights.find(comment);
        if (at == heights.end())
          at = heights.emplace(comment, pdf.measure(w[kComment], comment, kBody)).first;
        height = std::max(height, at->second);
      }
      height += 2;
      // Tested before anything of the row is drawn, so a row moves to the next page whole, under
      // repeated column heads.
      if (y + height > kBottom) {
        newPage();
        columnHeads();
      }
      if (drawing) {
        // Cell by cell, each text shaped once for the whole document.
        const auto right = platform::PdfAlign::right;
        pdf.cell(x[kDate], y, dayText(e.logOn()), kBody, platform::PdfAlign::left);
        name.clear();
        reports::appendCp437AsUtf8(name, reinterpret_cast<const uint8_t*>(e.name().data()),
                                   e.name().size());
        pdf.cell(x[kName], y, name, kBody, platform::PdfAlign::left);
        // Figures are placed by the right edge of their column, the text cells by the left.
        pdf.cell(x[kWorked] + w[kWorked], y, reports::formatHms(e.worked), kBody, right);
        pdf.cell(x[kBilled] + w[kBilled], y, reports::formatHms(e.billed), kBody, right);
        pdf.cell(x[kRate] + w[kRate], y, money(e.perHour), kBody, right);
        pdf.cell(x[kAmount] + w[kAmount], y, money(e.amount), kBody, right);
        // A comment of one line is a cell too; a longer one keeps its layout.
        if (!comment.empty() && height - 2 <= lineHeight)
          pdf.cell(x[kComment], y, comment, kBody, platform::PdfAlign::left);
        else if (!comment.empty())
          pdf.block(x[kComment], y, w[kComment], comment, kBody);
      }
      y += height;
    }
  }

  void totals() {
    const double lineHeight = pdf.measure(0, "Ag", kHead) + 3;
    const double digestHeight = 2 * pdf.measure(0, "Ag", kDigest) + 4;
    const int lines = invoice.hasTax ? 3 : 2;
    const std::vector<std::string> payment = paymentLines(invoice);
    double paymentHeight = 0;
    for (const std::string& p : payment) paymentHeight += pdf.measure(kRight - kMargin, p, kBody);
    if (!payment.empty()) paymentHeight += 14;
    // Asks for the room of the whole closing block, so that the totals, payment lines and digest
    // are not split between pages. The 14 and 18 are the gaps added further down; a change there
    // has to be made here too.
    if (y + 8 + lines * lineHeight + paymentHeight + 18 + digestHeight > kBottom) newPage();
    if (drawing) pdf.line(x[kRate], y + 2, kRight, y + 2, 0.6);
    y += 6;
    const std::string currency = invoice.currency.empty() ? "" : " " + invoice.currency;
    const auto total = [&](const std::string& label, int64_t minor, bool bold) {
      const double labelWidth = x[kAmount] - kGap - kMargin;
      put(kMargin, y, labelWidth, label, bold ? kHead : kBody, platform::PdfAlign::right);
      // The same column as the amounts in the rows, so the totals line up under them;
      // measureColumns has made it wide enough for the bold total.
      put(x[kAmount], y, w[kAmount], money(minor), bold ? kHead : kBody, platform::PdfAlign::right);
      y += lineHeight;
    };
    total(netLabel(invoice) + currency, invoice.subtotal, false);
    if (invoice.hasTax) total(taxLabel(invoice) + currency, invoice.tax, false);
    total(grossLabel(invoice) + currency, invoice.total, true);
    if (!payment.empty()) {
      y += 14;
      for (const std::string& p : payment) y += put(kMargin, y, kRight - kMargin, p, kBody);
    }
    y += 18;
    y += put(kMargin, y, kRight - kMargin,
             "SHA-256 of the " + reports::entriesText(invoice.entries.size()) +
                 " listed, their records in the order of the log:",
             kSmall);
    // y is not moved on, as nothing but the footer follows, and that has a fixed place.
    put(kMargin, y + 2, kRight - kMargin, invoice.digest, kDigest);
  }
};

}  // namespace

int writeInvoicePdf(const Invoice& invoice, reports::ReportChannel& out, std::string& failure) {
  platform::PdfDocument pdf;
  if (!pdf.open(kPageWidth, kPageHeight, toChannel, &out, failure)) return kInvoiceFailure;
  Typesetter t{pdf, invoice};
  // Comes before both passes, since the rows are wrapped and placed by these widths.
  t.measureColumns();
  // Laid out twice: the first time counts the pages for "Page N of M".
  for (const bool drawing : {false, true}) {
    t.drawing = drawing;
    // Takes over the count of the pass before: 0 at first, then the number of pages. It has to be
    // read before page is set back to 0 for the new pass.
    t.pages = t.page;
    t.page = 0;
    t.newPage();
    t.firstPageHead();
    t.columnHeads();
    t.rows();
    t.totals();
    t.footer();
  }
  // The result of the whole output is taken here, as the drawing calls above report none. Negative
  // values become kInvoiceFailure, with the reason in failure; others are returned as they are.
  const int error = pdf.close(failure);
  return error < 0 ? kInvoiceFailure : error;
}

}  // namespace billing
