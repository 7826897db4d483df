/*
 * Formats log entries as CSV, appending to the caller's string: one function writes the column
 * titles, another a row of seven fields. CsvRow puts in separators and quotes, so the code here
 * only prepares the texts. Titles and fields are matched by position alone and must keep the same
 * order.
 */
#include "totals/csv_report.h"

#include <string_view>

#include "totals/csv.h"
#include "totals/summary.h"

namespace totals {

namespace {

std::string_view withoutPadding(std::string_view field) {
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  return field;
}

void twoDigits(std::string& out, int v) {
  out += static_cast<char>('0' + v / 10 % 10);
  out += static_cast<char>('0' + v % 10);
}

// 2026-12-20 09:30:00, the fields as the record holds them.
void appendStamp(std::string& out, const Stamp& t) {
  // Zeros fill the year up to four digits: 90 takes two and becomes 0090.
  if (t.year < 1000) out.append(t.year < 10 ? 3 : t.year < 100 ? 2 : 1, '0');
  out += std::to_string(t.year);
  out += '-';
  twoDigits(out, t.month);
  out += '-';
  twoDigits(out, t.day);
  out += ' ';
  twoDigits(out, t.hour);
  out += ':';
  twoDigits(out, t.minute);
  out += ':';
  twoDigits(out, t.second);
}

void appendText(CsvRow& row, std::string_view cp437) {
  row.cp437Field(reinterpret_cast<const uint8_t*>(cp437.data()), cp437.size());
}

}  // namespace

void appendCsvReportHeader(std::string& out) {
  CsvRow(out)
      .field("name")
      .field("use")
      .field("log_on")
      .field("log_off")
      .field("seconds")
      .field("hours")
      .field("comment")
      .end();
}

void appendCsvReportRow(std::string& out, RecordView record, int64_t seconds) {
  // Raised to 0 before either use, so the seconds and hours columns agree.
  if (seconds < 0) seconds = 0;
  CsvRow row(out);
  appendText(row, withoutPadding(record.name()));
  appendText(row, withoutPadding(record.use()));
  std::string stamp;
  appendStamp(stamp, record.logOn());
  row.field(stamp);
  // appendStamp only appends: without this, log_off would begin with the log-on stamp.
  stamp.clear();
  appendStamp(stamp, record.logOff());
  row.field(stamp);
  row.number(seconds).field(formatHours(seconds, 4));
  appendText(row, record.comment());
  row.end();
}

}  // namespace totals
