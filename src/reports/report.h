// The report writers: Short and Long entries, the TOTAL line, and the
// channel they are written to. The lines are formatted by hand into one
// large buffer; the channel hands it on to its target (the screen, the
// printer, a file, standard output) when full and at the end.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "logs/scan.h"
#include "platform/dos.h"
#include "platform/report_file.h"

namespace reports {

enum class OutputType : uint8_t { shortReport = 0, longReport = 1, dif = 2 };
// "Short", "Long" or "DIF".
std::string_view outputTypeName(OutputType type);

class ReportChannel {
 public:
  using Target = int (*)(void* target, const char* bytes, size_t count);
  // flushAt 0: every piece goes on at once (the screen, between pauses).
  ReportChannel(Target target, void* context, size_t flushAt = kDefaultFlush);

  static constexpr size_t kDefaultFlush = 1 << 20;
  static constexpr size_t kLongestPiece = logs::kEntryRoom;  // an entry or the TOTAL line fits

  // Room for up to kLongestPiece bytes at the end of the pending ones;
  // done() takes what was written there.
  char* room() { return buffer_.get() + used_; }
  int done(char* end);
  int append(std::string_view text);
  // Bytes of any length after the pending ones: a large piece (a block of a
  // scan) goes to the target as it is, not copied through the buffer.
  int writeBlock(const char* bytes, size_t count);
  static constexpr size_t kDirectFrom = 64 << 10;
  // Everything pending handed to the target; the first error sticks.
  int flush();
  int error() const { return error_; }

 private:
  Target target_;
  void* context_;
  size_t flushAt_;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  int error_ = 0;
};

// Channels over the usual targets.
int writeToOutputFile(void* file, const char* bytes, size_t count);  // platform::OutputFile
int writeToDosFile(void* file, const char* bytes, size_t count);     // platform::DosFile
int writeToStandardOutput(void* unused, const char* bytes, size_t count);

// ---- Lines, each ended by CR LF.
// A text of the log as a report holds it: a byte below 32 (the NULs of a
// length byte past the text, a stray control byte) would end or break the
// line, and is written as a blank.
inline char reportChar(char c) {
  return static_cast<unsigned char>(c) < 32 ? ' ' : c;
}
inline char* putReportText(char* at, std::string_view text) {
  for (const char c : text) *at++ = reportChar(c);
  return at;
}
// The same for n bytes at once, read and written 16 at a time (the last 16
// overlapping the ones before): the report's hot loop moves whole vectors.
template <size_t n>
inline char* putReportChars(char* at, const char* from) {
  if constexpr (n < 16) {
    for (size_t i = 0; i < n; ++i) at[i] = reportChar(from[i]);
  } else {
    using Bytes = unsigned char __attribute__((vector_size(16)));
    for (size_t i = 0; i < n; i += 16) {
      const size_t k = i + 16 <= n ? i : n - 16;
      Bytes chars;
      std::memcpy(&chars, from + k, 16);
      const Bytes control = reinterpret_cast<Bytes>(chars < 32);
      chars = (chars & ~control) | (control & ' ');
      std::memcpy(at + k, &chars, 16);
    }
  }
  return at + n;
}

// "| Total  1: 5: 9" or "| ** No Times **".
char* writeShortTime(char* at, int64_t seconds);
// printer: the whole comment after "|", else the first 30 after " | ".
char* putShortEntry(char* at, logs::RecordView record, int64_t seconds, bool printer);
char* writeLongLines(char* at, logs::RecordView record);
// " Hours: 12  Minutes: 5  Seconds: 9" or "| ** No Times **".
char* writeTotalTime(char* at, int64_t seconds);
char* putTotalLine(char* at, const logs::ScanTotals& totals);
// A day, hour, minute or second: two digits, a "0" before a value below 10.
char* putTwoDigits(char* at, int value);
char* putNumber(char* at, int64_t value);
// Right-aligned in two characters, filled with a blank.
char* putRightTwo(char* at, int64_t value);

// One report's writer: the entries of the layout chosen, counted.
struct ReportWriter {
  ReportChannel* channel = nullptr;
  OutputType type = OutputType::shortReport;
  bool printer = false;
  uint64_t difRecordCount = 0;  // groups of a DIF export's temporary file
};
// The entry of one selected record in the writer's layout, written at
// `at`; `at` itself when the layout has none for it (DIF: no time).
char* putReportEntry(const ReportWriter& writer, char* at, logs::RecordView record,
                     int64_t seconds);
// The same onto the writer's channel, counted.
int writeReportLine(ReportWriter& writer, logs::RecordView record, int64_t seconds);
logs::ScanSink reportSink(ReportWriter& writer);
// The same for a scan in blocks: each block's entries go onto the channel
// whole, and a DIF export's are counted.
logs::BlockSink reportBlockSink(ReportWriter& writer);
int writeTotalLine(ReportChannel& channel, const logs::ScanTotals& totals);

// The scan through the writer (on every processor), then the TOTAL line,
// all flushed: what a report target receives. readError tells a failed read of a log from a
// failed write.
[[nodiscard]] int runReport(const logs::Selection& settings, logs::RecordSource& source,
                            ReportWriter& writer, logs::ScanTotals& totals,
                            bool* readError = nullptr);

}  // namespace reports
