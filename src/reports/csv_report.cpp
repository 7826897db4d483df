/*
 * Formats log entries as CSV rows straight into a buffer, where every put function returns the end
 * at which the next one goes on. writeCsvReport sends the header to the channel, then runBlockScan
 * takes csvEntry to format entries and csvBlock to pass blocks on to that channel. The caller must
 * provide the room, as no length is checked here.
 */
#include "reports/csv_report.h"

#include <string_view>

#include "reports/csv.h"
#include "reports/figures.h"
#include "reports/report.h"

namespace reports {

namespace {

// A record's padding is blanks (LOG-IN's names and uses) or zero bytes
// (other writers', in any field): no typed text ends in a zero byte.
char* putText(char* at, std::string_view cp437, bool blanksArePadding) {
  while (!cp437.empty() && (cp437.back() == '\0' || (blanksArePadding && cp437.back() == ' ')))
    cp437.remove_suffix(1);
  return putCp437CsvField(at, reinterpret_cast<const uint8_t*>(cp437.data()), cp437.size());
}

// 2026-12-20 09:30:00, the fields as the record holds them.
char* putStamp(char* at, const platform::Stamp& t) {
  // Pads the year to four digits: 7 gets three zeros and becomes 0007, 2026 gets none.
  for (int below = 1000; below > 1 && t.year < below; below /= 10) *at++ = '0';
  at = putNumber(at, t.year);
  *at++ = '-';
  at = putTwoDigits(at, t.month);
  *at++ = '-';
  at = putTwoDigits(at, t.day);
  *at++ = ' ';
  at = putTwoDigits(at, t.hour);
  *at++ = ':';
  at = putTwoDigits(at, t.minute);
  *at++ = ':';
  return putTwoDigits(at, t.second);
}

char* csvEntry(const void*, char* at, logs::RecordView record, int64_t seconds) {
  return putCsvReportRow(at, record, seconds);
}

int csvBlock(void* context, const logs::ScanBlock& block) {
  return static_cast<ReportChannel*>(context)->writeBlock(block.bytes, block.size);
}

}  // namespace

char* putCsvReportRow(char* at, logs::RecordView record, int64_t seconds) {
  // An entry without time still gets its row, unlike in writeDifReport, which leaves it out.
  if (seconds < 0) seconds = 0;
  at = putText(at, record.name(), true);
  *at++ = ',';
  at = putText(at, record.use(), true);
  *at++ = ',';
  at = putStamp(at, record.logOn());
  *at++ = ',';
  at = putStamp(at, record.logOff());
  *at++ = ',';
  at = putNumber(at, seconds);
  *at++ = ',';
  // Hours as a decimal fraction: 5409 seconds give 1.5025.
  at = putHours(at, seconds, 4);
  *at++ = ',';
  // Blanks ending a comment may be typed text, so only zero bytes are dropped.
  at = putText(at, record.comment(), false);
  *at++ = '\r';
  *at++ = '\n';
  return at;
}

int writeCsvReport(const logs::Selection& selection, logs::RecordSource& source, ReportChannel& out,
                   bool* readError) {
  if (const int error = out.append(kCsvReportHeader)) return error;
  logs::BlockSink sink;
  sink.format = csvEntry;
  sink.write = csvBlock;
  sink.context = &out;
  logs::ScanTotals totals;
  if (const int error =
          logs::runBlockScan(selection, source, logs::planScan(source), sink, totals, readError))
    return error;
  // Rows may still wait in the channel, so a failed flush fails the report.
  return out.flush();
}

}  // namespace reports
