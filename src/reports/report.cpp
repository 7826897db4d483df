/*
 * Formats log records into report lines and moves them to a target through one buffer. The put and
 * write functions for lines take a position, write there without a bounds check and return the new
 * end; ReportChannel::room() gives the first position and done() takes the last. putReportEntry
 * chooses the layout, and both sinks use it, one record at a time or for the blocks of a scan.
 * runReport joins them: the scan, then the TOTAL line, then the flush.
 */
#include "reports/report.h"

#include <cstdio>
#include <cstring>

#include "platform/calendar.h"
#include "reports/dif.h"

namespace reports {

namespace {

char* put(char* at, std::string_view text) {
  // An empty view may have no data at all (the month name of a bad month).
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// A text of up to `capacity` characters that lies in a field of that many
// bytes: the whole field is copied at once (one move, not a call) and the
// text's length is kept. The room after a line's end is scratch.
template <size_t capacity>
char* putField(char* at, std::string_view text) {
  // Reads and writes the full capacity whatever the text's length, so both the source field and
  // the room at the target must hold that many bytes. A text of 5 in a field of 30 moves the end
  // by 5, and the next piece overwrites the other 25.
  putReportChars<capacity>(at, text.data());
  return at + std::min(text.size(), capacity);
}

char* endLine(char* at) {
  at[0] = '\r';
  at[1] = '\n';
  return at + 2;
}

char* putStamp(char* at, const platform::Stamp& t) {
  at = putTwoDigits(at, t.day);
  *at++ = ' ';
  at = put(at, platform::monthAbbreviation(t.month));
  *at++ = ' ';
  at = putNumber(at, t.year);
  *at++ = ' ';
  at = putTwoDigits(at, t.hour);
  *at++ = ':';
  at = putTwoDigits(at, t.minute);
  *at++ = ':';
  return putTwoDigits(at, t.second);
}

}  // namespace

// The pending bytes stay below flushAt between calls, or at 0 when flushAt is 0, so kLongestPiece
// more fit after room().
ReportChannel::ReportChannel(Target target, void* context, size_t flushAt)
    : target_(target),
      context_(context),
      flushAt_(flushAt),
      buffer_(new char[flushAt + kLongestPiece]) {}

int ReportChannel::done(char* end) {
  used_ = static_cast<size_t>(end - buffer_.get());
  return used_ >= flushAt_ ? flush() : error_;
}

int ReportChannel::append(std::string_view text) {
  while (!text.empty()) {
    const size_t piece = std::min(text.size(), kLongestPiece);
    if (const int error = done(put(room(), text.substr(0, piece)))) return error;
    text.remove_prefix(piece);
  }
  return error_;
}

int ReportChannel::writeBlock(const char* bytes, size_t count) {
  if (count == 0 || error_ != 0) return error_;
  // Strictly below flushAt, or the room kept for the next piece would shrink. With the default of
  // 1 MiB, 10 KiB after 100 pending bytes are copied, while 100 KiB go straight to the target.
  if (count < kDirectFrom && used_ + count < flushAt_) {
    std::memcpy(buffer_.get() + used_, bytes, count);
    used_ += count;
    return error_;
  }
  // The pending bytes are older, so they must reach the target before the block.
  if (flush() != 0) return error_;
  return error_ = target_(context_, bytes, count);
}

// After an error the pending bytes are dropped and the target is not called again, so a caller
// that writes on cannot fill the buffer past its end.
int ReportChannel::flush() {
  if (used_ > 0 && error_ == 0) error_ = target_(context_, buffer_.get(), used_);
  used_ = 0;
  return error_;
}

int writeToOutputFile(void* file, const char* bytes, size_t count) {
  return static_cast<platform::OutputFile*>(file)->write(bytes, count);
}

int writeToDosFile(void* file, const char* bytes, size_t count) {
  return platform::writeBytes(*static_cast<platform::DosFile*>(file), bytes, count);
}

int writeToStandardOutput(void*, const char* bytes, size_t count) {
  return platform::writeStandardOutput(bytes, count);
}

char* putNumber(char* at, int64_t value) {
  char digits[24];
  int n = 0;
  const bool negative = value < 0;
  // Negated as unsigned, since the smallest int64_t has no positive counterpart and negating it
  // signed would overflow.
  uint64_t v = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (negative) *at++ = '-';
  while (n > 0) *at++ = digits[--n];
  return at;
}

namespace {
// "00" to "99": most numbers of a line are two digits.
struct DigitPairs {
  char text[200];
  constexpr DigitPairs() : text() {
    for (int i = 0; i < 100; ++i) {
      text[2 * i] = static_cast<char>('0' + i / 10);
      text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
constexpr DigitPairs kPairs;
// " 0" to " 9", then "10" to "99": right-aligned in two.
struct RightPairs {
  char text[200];
  constexpr RightPairs() : text() {
    for (int i = 0; i < 100; ++i) {
      text[2 * i] = i < 10 ? ' ' : static_cast<char>('0' + i / 10);
      text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
constexpr RightPairs kRightPairs;
}  // namespace

char* putTwoDigits(char* at, int value) {
  // Outside the table's 100 pairs the number takes its own width, so a line can grow wider than
  // its columns.
  if (value < 0 || value >= 100) return putNumber(at, value);
  std::memcpy(at, kPairs.text + 2 * value, 2);
  return at + 2;
}

char* putRightTwo(char* at, int64_t value) {
  if (value < 0 || value >= 100) return putNumber(at, value);
  std::memcpy(at, kRightPairs.text + 2 * value, 2);
  return at + 2;
}

namespace {
[[gnu::always_inline]] inline char* shortTimeAt(char* at, int64_t s) {
  if (s < 0) return put(at, "| ** No Times **");
  // 359999 s is 99:59:59, the last time whose parts all fit in two places; from 360000 s on the
  // hours need three and what follows moves along. 3909 s give " 1: 5: 9".
  if (s < 100 * 3600) {
    // Every part two wide: fixed places, as in putFixedColumns.
    const int hours = static_cast<int>(s / 3600), minutes = static_cast<int>(s % 3600 / 60),
              secs = static_cast<int>(s % 60);
    std::memcpy(at, "| Total ", 8);
    std::memcpy(at + 8, kRightPairs.text + 2 * hours, 2);
    at[10] = ':';
    std::memcpy(at + 11, kRightPairs.text + 2 * minutes, 2);
    at[13] = ':';
    std::memcpy(at + 14, kRightPairs.text + 2 * secs, 2);
    return at + 16;
  }
  at = put(at, "| Total ");
  at = putRightTwo(at, s / 3600);
  *at++ = ':';
  at = putRightTwo(at, s % 3600 / 60);
  *at++ = ':';
  return putRightTwo(at, s % 60);
}
}  // namespace

char* writeShortTime(char* at, int64_t s) {
  return shortTimeAt(at, s);
}

namespace {

// The columns up to the time, 30 characters, at fixed places when the day
// and month are those of a real date (the usual case): no character's place
// waits for the width of the one before it.
[[gnu::always_inline]] inline bool putFixedColumns(char* at, logs::RecordView r) {
  const int day = r.logOnDay(), month = r.logOnMonth();
  // Decided before the first byte is written, so the caller can start over at the same place. The
  // copies below rely on it: the pair table ends at 99, and three letters are copied from the
  // month's name.
  if (day >= 100 || month < 1 || month > 12) return false;
  putReportChars<8>(at, r.nameColumn().data());
  std::memcpy(at + 8, "| ", 2);
  putReportChars<8>(at + 10, r.useColumn().data());
  std::memcpy(at + 18, "| ", 2);
  std::memcpy(at + 20, kPairs.text + 2 * day, 2);
  at[22] = ' ';
  std::memcpy(at + 23, platform::monthAbbreviation(month).data(), 3);
  at[26] = ' ';
  // The year's last two digits: 1990 is 90 and 2026 is 26.
  std::memcpy(at + 27, kPairs.text + 2 * (r.logOnYear() % 100), 2);
  at[29] = ' ';
  return true;
}

}  // namespace

// Two ways to one layout, which have to be changed together: the fixed columns, or piece by piece
// when the day or month is out of range, where a bad month may have an empty name and the line
// gets shorter.
char* putShortEntry(char* at, logs::RecordView r, int64_t seconds, bool printer) {
  if (putFixedColumns(at, r)) {
    at += 30;
  } else {
    at = putReportText(at, r.nameColumn());
    at = put(at, "| ");
    at = putReportText(at, r.useColumn());
    at = put(at, "| ");
    at = putTwoDigits(at, r.logOnDay());
    *at++ = ' ';
    at = put(at, platform::monthAbbreviation(r.logOnMonth()));
    *at++ = ' ';
    at = putTwoDigits(at, r.logOnYear() % 100);
    *at++ = ' ';
  }
  at = shortTimeAt(at, seconds);
  if (printer) {
    at = put(at, "|");
    at = putField<logs::RecordView::kCommentCapacity>(at, r.comment());
  } else {
    at = put(at, " | ");
    at = putField<30>(at, r.comment());
  }
  return endLine(at);
}

char* writeLongLines(char* at, logs::RecordView r) {
  at = put(at, "Name - ");
  at = putField<logs::RecordView::kNameCapacity>(at, r.name());
  at = put(at, "| Use - ");
  at = putField<logs::RecordView::kUseCapacity>(at, r.use());
  at = put(at, "| Com - ");
  at = putField<logs::RecordView::kCommentCapacity>(at, r.comment());
  at = endLine(at);
  at = put(at, "      On  - ");
  at = putStamp(at, r.logOn());
  at = put(at, "   OFF - ");
  at = putStamp(at, r.logOff());
  return endLine(at);
}

char* writeTotalTime(char* at, int64_t s) {
  if (s < 0) return put(at, "| ** No Times **");
  at = put(at, " Hours: ");
  at = putNumber(at, s / 3600);
  at = put(at, "  Minutes: ");
  at = putNumber(at, s % 3600 / 60);
  at = put(at, "  Seconds: ");
  return putNumber(at, s % 60);
}

char* putTotalLine(char* at, const logs::ScanTotals& totals) {
  at = put(at, "TOTAL: ");
  at = writeTotalTime(at, totals.matchedTime);
  at = put(at, "   ");
  char share[64];
  // The width of 7 pads 5 per cent to " 5.0000" and lets 100.0000 take its 8 characters. A failed
  // snprintf returns a negative n, which gives no text.
  const int n = std::snprintf(share, sizeof share, "%7.4f", logs::sharePercent(totals));
  at = put(at, std::string_view(share, n > 0 ? static_cast<size_t>(n) : 0));
  at = put(at, "  % of computer usage");
  return endLine(at);
}

char* putReportEntry(const ReportWriter& w, char* at, logs::RecordView record, int64_t seconds) {
  switch (w.type) {
    case OutputType::shortReport:
      return putShortEntry(at, record, seconds, w.printer);
    case OutputType::longReport:
      return writeLongLines(at, record);
    case OutputType::dif:
      return seconds > 0 ? writeTempRecord(at, record, seconds) : at;
  }
  return at;
}

int writeReportLine(ReportWriter& w, logs::RecordView record, int64_t seconds) {
  ReportChannel& c = *w.channel;
  char* at = c.room();
  char* end = putReportEntry(w, at, record, seconds);
  // Nothing written means a DIF record without a time: it must not count as a group, or the header
  // would announce more rows than follow.
  if (end == at) return c.error();
  if (w.type == OutputType::dif) ++w.difRecordCount;
  return c.done(end);
}

logs::ScanSink reportSink(ReportWriter& writer) {
  logs::ScanSink sink;
  // Both sinks keep a pointer to the writer, which must outlive the scan.
  sink.context = &writer;
  sink.entry = [](void* context, logs::RecordView record, int64_t seconds) {
    return writeReportLine(*static_cast<ReportWriter*>(context), record, seconds);
  };
  return sink;
}

logs::BlockSink reportBlockSink(ReportWriter& writer) {
  logs::BlockSink sink;
  sink.shared = &writer;
  // Changes nothing in the writer, as the scan may format on several processors at once; the
  // counting is left to write.
  sink.format = [](const void* shared, char* at, logs::RecordView record, int64_t seconds) {
    return putReportEntry(*static_cast<const ReportWriter*>(shared), at, record, seconds);
  };
  sink.context = &writer;
  sink.write = [](void* context, const logs::ScanBlock& block) {
    auto& w = *static_cast<ReportWriter*>(context);
    if (w.type == OutputType::dif) w.difRecordCount += block.entries;
    return w.channel->writeBlock(block.bytes, block.size);
  };
  return sink;
}

int writeTotalLine(ReportChannel& channel, const logs::ScanTotals& totals) {
  return channel.done(putTotalLine(channel.room(), totals));
}

int runReport(const logs::Selection& settings, logs::RecordSource& source, ReportWriter& writer,
              logs::ScanTotals& totals, bool* readError) {
  logs::BlockSink sink = reportBlockSink(writer);
  if (const int error =
          logs::runBlockScan(settings, source, logs::planScan(source), sink, totals, readError))
    return error;
  // The scan fills the totals, so their line has to follow it. A failure from here on is one of
  // writing, and readError is left as the scan set it.
  if (const int error = writeTotalLine(*writer.channel, totals)) return error;
  // The channel has no flushing destructor: without this call the bytes still pending would be
  // lost.
  return writer.channel->flush();
}

std::string_view outputTypeName(OutputType type) {
  switch (type) {
    case OutputType::shortReport:
      return "Short";
    case OutputType::longReport:
      return "Long";
    case OutputType::dif:
      return "DIF";
  }
  return {};
}

}  // namespace reports
