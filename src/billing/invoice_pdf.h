// The invoice as a PDF of A4 pages, typeset with cairo and pango, which are
// loaded only for it.
#pragma once
#include <string>

#include "billing/invoice.h"
#include "reports/report.h"

namespace billing {

// 0, or the DOS error of a write; kInvoiceFailure with failure set when
// the libraries or the fonts are missing or cairo fails.
[[nodiscard]] int writeInvoicePdf(const Invoice& invoice, reports::ReportChannel& out,
                                  std::string& failure);

}  // namespace billing
