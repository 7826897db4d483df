// The report as CSV: one row per selected entry, with a header row and no
// TOTAL row, for a spreadsheet.
#pragma once
#include <cstdint>
#include <string>

#include "logs/record_view.h"
#include "logs/scan.h"
#include "reports/report.h"

namespace reports {

inline constexpr const char* kCsvReportHeader = "name,use,log_on,log_off,seconds,hours,comment\r\n";
// name, use, log-on, log-off, seconds, hours, comment; name and use without
// their blank padding, seconds 0 for an entry without time. At most 300
// bytes; returns the end.
char* putCsvReportRow(char* at, logs::RecordView record, int64_t seconds);

// tallysum report --format csv: the report's selection, rule of dates
// included, as rows.
int writeCsvReport(const logs::Selection& selection, logs::RecordSource& source, ReportChannel& out,
                   bool* readError);

}  // namespace reports
