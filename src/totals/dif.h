// The DIF export, in two passes: the scan writes each selected record with
// time as a group of eight lines to a temporary file, then the converter
// reads the groups back and writes the DIF table (header, a title row, one
// row per group, the end of data).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/record_reader.h"
#include "totals/record_view.h"

namespace totals {

class ReportChannel;

// The group of eight lines of a record with a time above 0: name, use,
// "05 May 90 ", "TOTAL", hours, minutes and seconds right-aligned in two,
// comment. A CR or LF inside a text is written as a blank, so a group is
// always eight lines.
char* writeTempRecord(char* at, RecordView record, int64_t seconds);

// The header with the number of rows, and the title row.
int writeDifHeader(ReportChannel& dif, uint64_t tuples);
// A DIF string value: in double quotes, a quote inside doubled.
std::string difString(std::string_view text);

// Reads the groups of a temporary file (opened with a record size of 1)
// and writes the whole DIF table. The last, incomplete group (the scan's
// TOTAL line) ends the reading and gives no row.
[[nodiscard]] int convertTempToDif(platform::RecordReader& temp, uint64_t tuples,
                                   ReportChannel& dif, bool* readError = nullptr);

struct DifNames {
  std::string temp, dif;
};
// The typed base name with any extension replaced: REPORT and REPORT.TXT
// give REPORT.tmp and REPORT.DIF.
DifNames difNames(std::string_view typed);

}  // namespace totals
