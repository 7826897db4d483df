/*
 * Turns log records into a DIF table by way of a temporary text file. writeTempRecord lays a
 * record out as eight lines in the caller's buffer; convertTempToDif reads such lines back,
 * collects them in a Group and hands each full one to writeRow. The two sides share nothing but
 * the order of the lines, so a change to one needs the same change in the other.
 */
#include "totals/dif.h"

#include <array>
#include <cstring>
#include <memory>

#include "common/clock_line.h"
#include "platform/dos.h"
#include "totals/report.h"

namespace totals {

namespace {

constexpr size_t kLongestLine = 255;  // longer lines of a foreign file are cut

char* line(char* at) {
  at[0] = '\r';
  at[1] = '\n';
  return at + 2;
}

struct Group {
  std::array<std::string, 8> lines;
};

// Skips the blanks of right alignment, so " 2" gives 2, and stops at the first other character; a
// text without digits gives 0.
int64_t numberIn(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Stops while another digit still surely fits, so the multiplication cannot overflow.
    if (value > (INT64_MAX - 9) / 10) break;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

int writeRow(ReportChannel& dif, const Group& g) {
  std::string row = "-1,0\r\nBOT\r\n";
  for (int i : {0, 1, 2}) row += "1,0\r\n" + difString(g.lines[static_cast<size_t>(i)]) + "\r\n";
  for (int i : {4, 5, 6}) {
    char number[32];
    char* end = putNumber(number, numberIn(g.lines[static_cast<size_t>(i)]));
    row += "0," + std::string(number, end) + "\r\nV\r\n";
  }
  row += "1,0\r\n" + difString(g.lines[7]) + "\r\n";
  return dif.append(row);
}

}  // namespace

char* writeTempRecord(char* at, RecordView r, int64_t seconds) {
  at = line(putReportText(at, r.name()));
  at = line(putReportText(at, r.use()));
  at = putTwoDigits(at, r.logOnDay());
  *at++ = ' ';
  at = putReportText(at, common::monthAbbreviation(r.logOnMonth()));
  *at++ = ' ';
  at = putTwoDigits(at, r.logOnYear() % 100);
  *at++ = ' ';
  at = line(at);
  at = line(putReportText(at, "TOTAL"));
  // 352923 seconds give 98 hours; the 123 left over give 2 minutes and 3 seconds.
  const int64_t hours = seconds / 3600;
  at = line(putRightTwo(at, hours));
  at = line(putRightTwo(at, (seconds - hours * 3600) / 60));
  at = line(putRightTwo(at, seconds % 60));
  return line(putReportText(at, r.comment()));
}

std::string difString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

int writeDifHeader(ReportChannel& dif, uint64_t tuples) {
  char count[32];
  char* end = putNumber(count, static_cast<int64_t>(tuples));
  std::string head = "TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0,7\r\n\"\"\r\nTUPLES\r\n0," +
                     std::string(count, end) + "\r\n\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n-1,0\r\nBOT\r\n";
  for (const char* title : {"Name", "Use", "Date", "   Hr", "   Mi", "   Se", "  Comment"})
    head += std::string("1,0\r\n") + title + "\r\n";
  return dif.append(head);
}

int convertTempToDif(platform::RecordReader& temp, uint64_t tuples, ReportChannel& dif,
                     bool* readError) {
  if (readError) *readError = false;
  // The header comes first, so the caller must know the row count before any group is read.
  if (const int error = writeDifHeader(dif, tuples)) return error;
  constexpr size_t kBlock = 1 << 16;
  const std::unique_ptr<char[]> block(new char[kBlock]);
  Group group;
  size_t lineIndex = 0;
  std::string current;
  // Kept outside the read loop, like the unfinished line, because a block may end between a CR and
  // its LF.
  bool sawCarriageReturn = false;
  auto endOfLine = [&]() -> int {
    group.lines[lineIndex++] = std::move(current);
    current.clear();
    if (lineIndex < group.lines.size()) return 0;
    // The next group overwrites this one; fewer than eight lines never reach writeRow.
    lineIndex = 0;
    return writeRow(dif, group);
  };
  for (;;) {
    size_t got = 0;
    if (const int error = temp.readRecords(block.get(), kBlock, got)) {
      if (readError) *readError = true;
      return error;
    }
    if (got == 0) break;
    for (size_t i = 0; i < got; ++i) {
      const char c = block[i];
      if (c == '\n') {
        sawCarriageReturn = false;
        if (const int error = endOfLine()) return error;
        continue;
      }
      // A CR is held back until the next byte: before an LF it is dropped as part of the line end,
      // before anything else it belongs to the text.
      if (sawCarriageReturn && current.size() < kLongestLine) current += '\r';
      sawCarriageReturn = c == '\r';
      if (!sawCarriageReturn && current.size() < kLongestLine) current += c;
    }
  }
  if (const int error = dif.append("-1,0\r\nEOD\r\n")) return error;
  return dif.flush();
}

DifNames difNames(std::string_view typed) {
  std::string base(typed);
  const size_t cut = base.find_last_of("\\/:");
  const size_t dot = base.rfind('.');
  // A dot before the last separator belongs to a directory: in C:\A.B\REPORT nothing is cut.
  if (dot != std::string::npos && (cut == std::string::npos || dot > cut)) base.resize(dot);
  return {base + ".tmp", base + ".DIF"};
}

}  // namespace totals
