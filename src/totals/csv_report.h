// The report as CSV: one row per selected entry, with a header row and no
// TOTAL row, for a spreadsheet.
#pragma once
#include <cstdint>
#include <string>

#include "totals/record_view.h"

namespace totals {

void appendCsvReportHeader(std::string& out);
// name, use, log-on, log-off, seconds, hours, comment; name and use without
// their blank padding, seconds 0 for an entry without time.
void appendCsvReportRow(std::string& out, RecordView record, int64_t seconds);

}  // namespace totals
