#include "reports/dif.h"

#include <string.h>  // memrchr

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/calendar.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/worker_threads.h"
#include "reports/report.h"

namespace reports {

namespace {

constexpr size_t kLongestLine = 255;  // longer lines of a foreign file are cut
constexpr size_t kLinesPerGroup = 8;

char* line(char* at) {
  at[0] = '\r';
  at[1] = '\n';
  return at + 2;
}

char* put(char* at, std::string_view text) {
  // An empty view may have no data at all (the month name of a bad month).
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// Each code page 437 byte in an encoding: its bytes, and whether the
// encoding lacks it (then it is a ?).
struct Encoding {
  char bytes[256][3] = {};
  uint8_t length[256] = {};
  bool lacking[256] = {};
  uint8_t widest = 1;
  bool identity = false;
  bool lacksSome = false;
  explicit Encoding(DifEncoding e) : identity(e == DifEncoding::cp437) {
    for (int c = 0; c < 256; ++c) {
      const auto byte = static_cast<uint8_t>(c);
      std::string s;
      if (e == DifEncoding::cp437 || (byte >= 0x20 && byte < 0x7f)) {
        s += static_cast<char>(byte);
      } else if (e == DifEncoding::utf8) {
        platform::appendUtf8(s, platform::cp437ToUnicode(byte));
      } else {
        const char32_t u = platform::cp437ToUnicode(byte);
        lacking[c] = u > 0xFF;
        lacksSome = lacksSome || lacking[c];
        s += lacking[c] ? '?' : static_cast<char>(u);
      }
      length[c] = static_cast<uint8_t>(s.size());
      widest = std::max(widest, length[c]);
      s.copy(bytes[c], s.size());
    }
  }
};

const Encoding& encodingOf(DifEncoding e) {
  static const Encoding kCp437(DifEncoding::cp437), kLatin1(DifEncoding::latin1),
      kUtf8(DifEncoding::utf8);
  return e == DifEncoding::utf8 ? kUtf8 : e == DifEncoding::latin1 ? kLatin1 : kCp437;
}

// "1,0", then the text in double quotes; room for widest bytes a character
// and 11.
char* putString(char* at, const char* text, size_t length, const Encoding& e, uint64_t& replaced) {
  at = put(at, "1,0\r\n\"");
  if (e.identity) {
    std::memcpy(at, text, length);
    at += length;
  } else {
    for (size_t i = 0; i < length; ++i) {
      const auto c = static_cast<uint8_t>(text[i]);
      std::memcpy(at, e.bytes[c], 3);
      at += e.length[c];
      replaced += e.lacking[c];
    }
  }
  *at++ = '"';
  return line(at);
}

int64_t numberIn(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (value > (INT64_MAX - 9) / 10) break;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

using Lines = std::array<std::string_view, kLinesPerGroup>;

constexpr size_t kTexts[] = {0, 1, 2, 7};  // name, use, date, comment
constexpr size_t kNumbers[] = {4, 5, 6};   // hours, minutes, seconds
constexpr size_t kNumberRoom = 2 + 20 + 5;

// One data row; the room it needs at most.
size_t rowRoom(const Lines& lines, const Encoding& e) {
  size_t room = 11 + 3 * kNumberRoom;
  for (size_t i : kTexts) room += 11 + e.widest * lines[i].size();
  return room;
}

// A number line as a DIF number: the digits as they stand when the line is
// one plainly (our own "98" or " 2"), else read and written again.
char* putCount(char* at, std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const size_t digits = text.size() - i;
  bool plain = digits > 0 && digits < 19 && (text[i] != '0' || digits == 1);
  for (size_t k = i; plain && k < text.size(); ++k) plain = text[k] >= '0' && text[k] <= '9';
  if (plain) return put(at, text.substr(i));
  return putNumber(at, numberIn(text));
}

char* putRow(char* at, const Lines& lines, const Encoding& e, uint64_t& replaced) {
  at = put(at, "-1,0\r\nBOT\r\n");
  for (size_t i : {kTexts[0], kTexts[1], kTexts[2]})
    at = putString(at, lines[i].data(), lines[i].size(), e, replaced);
  for (size_t i : kNumbers) {
    at = put(at, "0,");
    at = putCount(at, lines[i]);
    at = put(at, "\r\nV\r\n");
  }
  return putString(at, lines[7].data(), lines[7].size(), e, replaced);
}

// The next line feed from `at`, eight bytes at a time: the lines of a group
// are short, and a call per line would cost more than the search.
const char* findLineFeed(const char* at, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
    for (; end - at >= 8; at += 8) {
      uint64_t word;
      std::memcpy(&word, at, 8);
      const uint64_t x = word ^ (kOnes * '\n');
      // The lowest byte flagged is the first line feed (the higher flags may
      // be false).
      const uint64_t found = (x - kOnes) & ~x & kHigh;
      if (found != 0) return at + std::countr_zero(found) / 8;
    }
  }
  return static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
}

// A line of the temporary file without its line end, cut to kLongestLine.
std::string_view lineText(const char* from, const char* lineFeed) {
  size_t n = static_cast<size_t>(lineFeed - from);
  if (n > 0 && from[n - 1] == '\r') --n;
  return {from, std::min(n, kLongestLine)};
}

// Writes the rows of the groups of a temporary file as its blocks come: a
// group that lies whole in a block is read where it lies, the one across
// the end of a block gathered line by line.
class RowWriter {
 public:
  RowWriter(ReportChannel& dif, const Encoding& e, uint64_t& replaced)
      : dif_(dif), encoding_(e), replaced_(replaced) {}

  // The bytes of the next block; 0 or the channel's error.
  int take(const char* at, const char* end) {
    while (at < end) {
      if (line_ == 0 && seen_ == 0) {
        const char* from = at;
        size_t found = 0;
        for (; found < kLinesPerGroup; ++found) {
          const char* lineFeed = findLineFeed(from, end);
          if (lineFeed == nullptr) break;
          inBlock_[found] = lineText(from, lineFeed);
          from = lineFeed + 1;
        }
        if (found == kLinesPerGroup) {
          if (const int error = writeRow(inBlock_)) return error;
          at = from;
          continue;
        }
      }
      const char* lineFeed = findLineFeed(at, end);
      addToLine(at, static_cast<size_t>((lineFeed ? lineFeed : end) - at));
      if (lineFeed == nullptr) break;
      if (const int error = endLine()) return error;
      at = lineFeed + 1;
    }
    return 0;
  }

 private:
  void addToLine(const char* from, size_t n) {
    if (n == 0) return;
    const size_t kept = std::min(seen_, kLongestLine);
    std::memcpy(text_[line_] + kept, from, std::min(n, kLongestLine - kept));
    seen_ += n;
    endsInCarriageReturn_ = from[n - 1] == '\r';
  }
  int endLine() {
    // The carriage return before the line feed is no part of the text.
    const size_t length = seen_ - (endsInCarriageReturn_ ? 1 : 0);
    gathered_[line_] = std::string_view(text_[line_], std::min(length, kLongestLine));
    seen_ = 0;
    endsInCarriageReturn_ = false;
    if (++line_ < kLinesPerGroup) return 0;
    line_ = 0;
    return writeRow(gathered_);
  }
  int writeRow(const Lines& lines) {
    const size_t room = rowRoom(lines, encoding_);
    if (room <= ReportChannel::kLongestPiece)
      return dif_.done(putRow(dif_.room(), lines, encoding_, replaced_));
    // Long lines of a foreign file: through a buffer of their own.
    wide_.resize(room);
    char* rowEnd = putRow(wide_.data(), lines, encoding_, replaced_);
    return dif_.append(std::string_view(wide_.data(), static_cast<size_t>(rowEnd - wide_.data())));
  }

  ReportChannel& dif_;
  const Encoding& encoding_;
  uint64_t& replaced_;
  char text_[kLinesPerGroup][kLongestLine];  // the group across two blocks
  Lines gathered_;
  Lines inBlock_;  // a group read where it lies (kept here: no clearing per group)
  size_t line_ = 0, seen_ = 0;
  bool endsInCarriageReturn_ = false;
  std::string wide_;
};

}  // namespace

constexpr std::pair<const char*, DifEncoding> kEncodingNames[] = {
    {"cp437", DifEncoding::cp437}, {"latin1", DifEncoding::latin1}, {"utf8", DifEncoding::utf8}};

bool parseDifEncoding(std::string_view name, DifEncoding& encoding) {
  for (const auto& [text, e] : kEncodingNames)
    if (name == text) return encoding = e, true;
  return false;
}

const char* difEncodingName(DifEncoding encoding) {
  for (const auto& [text, e] : kEncodingNames)
    if (e == encoding) return text;
  return "";
}

namespace {
// A text of the record that lies in a field of `capacity` bytes: the whole
// field moved at once (the room after it is scratch), the text's length kept.
template <size_t capacity>
char* putFieldText(char* at, std::string_view text) {
  putReportChars<capacity>(at, text.data());
  return at + text.size();
}
}  // namespace

namespace {
// "05 May 90 ", the line ending in its blank.
char* putDateText(char* at, logs::RecordView r) {
  at = putTwoDigits(at, r.logOnDay());
  *at++ = ' ';
  at = put(at, platform::monthAbbreviation(r.logOnMonth()));
  *at++ = ' ';
  at = putTwoDigits(at, r.logOnYear() % 100);
  *at++ = ' ';
  return at;
}
}  // namespace

char* writeTempRecord(char* at, logs::RecordView r, int64_t seconds) {
  at = line(putFieldText<logs::RecordView::kNameCapacity>(at, r.name()));
  at = line(putFieldText<logs::RecordView::kUseCapacity>(at, r.use()));
  at = putDateText(at, r);
  at = put(at, "\r\nTOTAL\r\n");
  const int64_t hours = seconds / 3600;
  at = line(putRightTwo(at, hours));
  at = line(putRightTwo(at, (seconds - hours * 3600) / 60));
  at = line(putRightTwo(at, seconds % 60));
  return line(putFieldText<logs::RecordView::kCommentCapacity>(at, r.comment()));
}

std::string difString(std::string_view text, DifText& conversion) {
  const Encoding& e = encodingOf(conversion.encoding);
  std::string out(11 + e.widest * text.size(), '\0');
  char* end = putString(out.data(), text.data(), text.size(), e, conversion.replaced);
  // Without the "1,0" line before and the line end after.
  return std::string(out.data() + 5, end - 2);
}

int writeDifHeader(ReportChannel& dif, uint64_t tuples) {
  char count[32];
  char* end = putNumber(count, static_cast<int64_t>(tuples));
  std::string head = "TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0,7\r\n\"\"\r\nTUPLES\r\n0," +
                     std::string(count, end) + "\r\n\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n-1,0\r\nBOT\r\n";
  for (const char* title : {"Name", "Use", "Date", "   Hr", "   Mi", "   Se", "  Comment"})
    head += std::string("1,0\r\n\"") + title + "\"\r\n";
  return dif.append(head);
}

namespace {

// The temporary file is converted a round of chunks at a time, each chunk
// of whole groups on a processor of its own, the rows written in order.
constexpr size_t kChunk = 512 << 10;
constexpr int kMostConvertThreads = 6;
// What is left after a chunk's last whole group, each line cut to one more
// than its kept characters: at most seven lines and a part of one.
constexpr size_t kCarryRoom = kLinesPerGroup * (kLongestLine + 2);

struct Chunk {
  std::unique_ptr<char[]> bytes{new char[kCarryRoom + kChunk]};
  size_t size = 0;  // the bytes of its whole groups
  std::string rows;
  uint64_t replaced = 0;
};

struct Round {
  std::vector<Chunk>& chunks;
  const Encoding& encoding;
};

int appendRows(void* rows, const char* bytes, size_t count) {
  static_cast<std::string*>(rows)->append(bytes, count);
  return 0;
}

void convertChunk(void* context, int index) {
  const Round& round = *static_cast<const Round*>(context);
  Chunk& c = round.chunks[static_cast<size_t>(index)];
  c.rows.clear();
  c.replaced = 0;
  ReportChannel channel(appendRows, &c.rows, 64 << 10);
  RowWriter rows(channel, round.encoding, c.replaced);
  (void)rows.take(c.bytes.get(), c.bytes.get() + c.size);  // appendRows never fails
  (void)channel.flush();
}

// Where the last whole group of bytes that begin with a group ends.
size_t afterLastGroup(const char* bytes, size_t size) {
  const auto lines = static_cast<size_t>(std::count(bytes, bytes + size, '\n'));
  if (lines < kLinesPerGroup) return 0;
  // The line feed that ends the last whole group: lines % 8 more follow it.
  size_t end = size;
  for (size_t skip = lines % kLinesPerGroup + 1; skip > 0; --skip)
    end = static_cast<size_t>(static_cast<const char*>(::memrchr(bytes, '\n', end)) - bytes);
  return end + 1;
}

// The rest after the last whole group, into carry. A row keeps no more
// than kLongestLine characters of a line, so a longer line keeps one more
// than those (then whether it ends in a carriage return changes nothing).
size_t keepRest(const char* rest, size_t size, char* carry) {
  size_t kept = 0;
  while (size > 0) {
    const auto* lineFeed = static_cast<const char*>(std::memchr(rest, '\n', size));
    const size_t length = lineFeed ? static_cast<size_t>(lineFeed - rest) : size;
    const size_t keep = std::min(length, kLongestLine + 1);
    std::memcpy(carry + kept, rest, keep);
    kept += keep;
    if (lineFeed == nullptr) break;
    carry[kept++] = '\n';
    rest += length + 1;
    size -= length + 1;
  }
  return kept;
}

}  // namespace

int convertTempToDif(platform::RecordReader& temp, uint64_t tuples, ReportChannel& dif,
                     bool* readError, DifText* text) {
  if (readError) *readError = false;
  DifText plain;
  DifText& conversion = text ? *text : plain;
  if (const int error = writeDifHeader(dif, tuples)) return error;
  const int threads = std::min(kMostConvertThreads, platform::usableProcessors());
  std::vector<Chunk> chunks(static_cast<size_t>(threads));
  Round round{chunks, encodingOf(conversion.encoding)};
  char carry[kCarryRoom];
  size_t carried = 0;
  for (bool atEnd = false; !atEnd;) {
    int filled = 0;
    for (; filled < threads && !atEnd; ++filled) {
      Chunk& c = chunks[static_cast<size_t>(filled)];
      std::memcpy(c.bytes.get(), carry, carried);
      size_t got = 0;
      if (const int error = temp.readRecords(c.bytes.get() + carried, kChunk, got)) {
        if (readError) *readError = true;
        return error;
      }
      atEnd = got == 0;
      const size_t size = carried + got;
      c.size = afterLastGroup(c.bytes.get(), size);
      carried = keepRest(c.bytes.get() + c.size, size - c.size, carry);
    }
    if (filled == 1) {
      convertChunk(&round, 0);
    } else {
      platform::WorkerThreads workers(filled, convertChunk, &round);
      for (int i = workers.started(); i < filled; ++i) convertChunk(&round, i);
      workers.join();
    }
    for (int i = 0; i < filled; ++i) {
      const Chunk& c = chunks[static_cast<size_t>(i)];
      conversion.replaced += c.replaced;
      if (const int error = dif.writeBlock(c.rows.data(), c.rows.size())) return error;
    }
  }
  if (const int error = dif.append("-1,0\r\nEOD\r\n")) return error;
  return dif.flush();
}

namespace {

// The row of a record as the converter writes it from the record's group:
// the texts as the group holds them, the numbers without the blank that
// right-aligns them there.
char* putDifRow(char* at, logs::RecordView r, int64_t seconds, const Encoding& e,
                uint64_t& replaced) {
  char text[logs::RecordView::kCommentCapacity + 16];
  at = put(at, "-1,0\r\nBOT\r\n");
  char* end = putFieldText<logs::RecordView::kNameCapacity>(text, r.name());
  at = putString(at, text, static_cast<size_t>(end - text), e, replaced);
  end = putFieldText<logs::RecordView::kUseCapacity>(text, r.use());
  at = putString(at, text, static_cast<size_t>(end - text), e, replaced);
  end = putDateText(text, r);
  at = putString(at, text, static_cast<size_t>(end - text), e, replaced);
  const int64_t hours = seconds / 3600;
  for (const int64_t value : {hours, (seconds - hours * 3600) / 60, seconds % 60}) {
    at = put(at, "0,");
    at = putNumber(at, value);
    at = put(at, "\r\nV\r\n");
  }
  end = putFieldText<logs::RecordView::kCommentCapacity>(text, r.comment());
  return putString(at, text, static_cast<size_t>(end - text), e, replaced);
}

// A worker's count of the first pass, on a cache line of its own.
struct alignas(64) DifCount {
  uint64_t rows = 0, replaced = 0;
  const Encoding* lacking = nullptr;  // an encoding whose lacking characters are counted
};

struct DifRows {
  ReportChannel& out;
  uint64_t written = 0;
};

}  // namespace

int writeDifReport(const logs::Selection& settings, logs::RecordSource& source, ReportChannel& out,
                   DifText& text, bool* readError) {
  if (readError) *readError = false;
  const Encoding& e = encodingOf(text.encoding);
  // Both passes read the blocks of one plan: the records each log held
  // when it was opened, whatever is appended meanwhile.
  const logs::ScanPlan plan = logs::planScan(source);
  std::vector<DifCount> counts(static_cast<size_t>(std::max(plan.threads, 1)));
  std::vector<void*> parts;
  for (DifCount& c : counts) parts.push_back(&c);
  logs::BlockSink counting;
  counting.add = [](void* part, logs::RecordView r, int64_t seconds) {
    if (seconds <= 0) return;
    auto& c = *static_cast<DifCount*>(part);
    ++c.rows;
    if (c.lacking != nullptr) {
      char row[logs::kEntryRoom];
      (void)putDifRow(row, r, seconds, *c.lacking, c.replaced);
    }
  };
  for (DifCount& c : counts) c.lacking = e.lacksSome ? &e : nullptr;
  counting.parts = parts.data();
  logs::ScanTotals totals;
  if (const int error = logs::runBlockScan(settings, source, plan, counting, totals, readError))
    return error;
  uint64_t tuples = 0;
  for (const DifCount& c : counts) {
    tuples += c.rows;
    text.replaced += c.replaced;
  }

  if (const int error = writeDifHeader(out, tuples)) return error;
  DifRows rows{out};
  logs::BlockSink writing;
  writing.shared = &e;
  writing.format = [](const void* shared, char* at, logs::RecordView r, int64_t seconds) {
    if (seconds <= 0) return at;
    uint64_t unused = 0;
    return putDifRow(at, r, seconds, *static_cast<const Encoding*>(shared), unused);
  };
  writing.context = &rows;
  writing.write = [](void* context, const logs::ScanBlock& block) {
    auto& r = *static_cast<DifRows*>(context);
    r.written += block.entries;
    return r.out.writeBlock(block.bytes, block.size);
  };
  if (const int error = logs::runBlockScan(settings, source, plan, writing, totals, readError))
    return error;
  // A log cut shorter between the passes: the count would not be the rows'.
  if (rows.written != tuples) {
    if (readError) *readError = true;
    return platform::dosError::kReadError;
  }
  if (const int error = out.append("-1,0\r\nEOD\r\n")) return error;
  return out.flush();
}

DifNames difNames(std::string_view typed) {
  std::string base(typed);
  const size_t cut = base.find_last_of("\\/:");
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos && (cut == std::string::npos || dot > cut)) base.resize(dot);
  return {base + ".tmp", base + ".DIF"};
}

}  // namespace reports
