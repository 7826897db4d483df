// The DIF export. The menus' runs in two passes: the scan writes each
// selected record with time as a group of eight lines to a temporary file,
// then the converter reads the groups back and writes the DIF table (header,
// a title row, one row per group, the end of data). The command line's
// writes the same table straight from two scans of the log.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "logs/record_view.h"
#include "logs/scan.h"
#include "platform/record_reader.h"

namespace reports {

class ReportChannel;

// The group of eight lines of a record with a time above 0: name, use,
// "05 May 90 ", "TOTAL", hours, minutes and seconds right-aligned in two,
// comment. A CR or LF inside a text is written as a blank, so a group is
// always eight lines.
char* writeTempRecord(char* at, logs::RecordView record, int64_t seconds);

// The character set of the DIF file's texts. The log's code page 437 is
// what the menus write; neither spreadsheet reads it by itself, and both
// read Latin-1 as it is.
enum class DifEncoding : uint8_t { cp437, latin1, utf8 };
// "cp437", "latin1" or "utf8"; false for anything else.
bool parseDifEncoding(std::string_view name, DifEncoding& encoding);
const char* difEncodingName(DifEncoding encoding);

struct DifText {
  DifEncoding encoding = DifEncoding::cp437;
  // Characters that the encoding lacks, each written as ?.
  uint64_t replaced = 0;
};

// The header with the number of rows, and the title row (its titles quoted,
// as every DIF reader takes them).
int writeDifHeader(ReportChannel& dif, uint64_t tuples);
// A DIF string value of code page 437 text: in double quotes, a quote
// inside written as it stands (both spreadsheets read it so; doubled, one
// of them shows both).
std::string difString(std::string_view text, DifText& conversion);

// Reads the groups of a temporary file (opened with a record size of 1)
// and writes the whole DIF table, in large blocks whatever the size of the
// file. The last, incomplete group (the scan's TOTAL line) ends the reading
// and gives no row.
[[nodiscard]] int convertTempToDif(platform::RecordReader& temp, uint64_t tuples,
                                   ReportChannel& dif, bool* readError = nullptr,
                                   DifText* text = nullptr);

// The whole DIF table of a scan, without a temporary file: the logs are
// scanned twice, for the number of rows and then for the rows, both times
// over the records each log held when it was opened. The bytes are those of
// the groups converted by convertTempToDif.
[[nodiscard]] int writeDifReport(const logs::Selection& settings, logs::RecordSource& source,
                                 ReportChannel& out, DifText& text, bool* readError = nullptr);

struct DifNames {
  std::string temp, dif;
};
// The typed base name with any extension replaced: REPORT and REPORT.TXT
// give REPORT.tmp and REPORT.DIF.
DifNames difNames(std::string_view typed);

}  // namespace reports
