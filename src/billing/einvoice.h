// The invoice as an e-invoice: a UN/CEFACT Cross Industry Invoice (D16B)
// meeting EN 16931 and, as XRechnung, the German CIUS XRechnung 3.0. The
// amounts are the invoice's own, so the XML and the printed bill agree to
// the minor unit.
#pragma once
#include <string>
#include <vector>

#include "billing/invoice.h"

namespace billing {

enum class EInvoiceKind { cii, xrechnung };

// What the receiving side's rules would refuse in this invoice, each as
// what to give (a rates-file setting or an option); empty when it can be
// written.
std::vector<std::string> eInvoiceProblems(const Invoice& invoice, EInvoiceKind kind);

// The XML, UTF-8, written on in pieces; only for an invoice without
// problems. 0 or the channel's DOS error.
[[nodiscard]] int writeEInvoice(reports::ReportChannel& channel, const Invoice& invoice,
                                EInvoiceKind kind);

// The billed hours as the invoice line's quantity: exact where four
// decimals hold them, else rounded half up to four.
std::string hoursQuantity(int64_t billedSeconds);

}  // namespace billing
