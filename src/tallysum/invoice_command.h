// tallysum invoice: a customer's entries of a period as a bill in PDF,
// text or CSV, or the digest of its records alone.
#pragma once

namespace tallysum {

int runInvoiceCommand(int argc, char** argv);
// The invoice's part of tallysum's --help, ending with a line end.
const char* invoiceUsageText();

}  // namespace tallysum
