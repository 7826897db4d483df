// The totals scan over any bytes, as TALLYSUM reads a log a user names: the
// record reader, the record view, the search and the date range, the report
// and DIF lines of every selected record, and the DIF conversion of the
// temporary file they make. The first 24 bytes are the search (option, a
// name, a use and a comment word), the rest is the log.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "logs/scan.h"
#include "platform/record_reader.h"
#include "reports/dif.h"
#include "reports/report.h"

namespace {

constexpr size_t kHeader = 24;

// A file in memory, opened by the reader by path as any log is.
struct MemoryFile {
  int fd = -1;
  explicit MemoryFile(std::string_view bytes) {
    fd = memfd_create("tallysum-fuzz", MFD_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
  }
  ~MemoryFile() { close(fd); }
  std::string path() const { return "/proc/self/fd/" + std::to_string(fd); }
};

size_t count(std::string_view text, std::string_view piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + 1))
    ++n;
  return n;
}

// Lines of a report: within the writer's room, ended by CR LF.
void checkLines(const char* begin, const char* end) {
  const std::string_view text(begin, static_cast<size_t>(end - begin));
  FUZZ_CHECK(text.size() <= reports::ReportChannel::kLongestPiece);
  FUZZ_CHECK(text.size() >= 2 && text.substr(text.size() - 2) == "\r\n");
}

struct Seen {
  std::string temp;  // the DIF groups, as the temporary file holds them
  uint64_t groups = 0, selected = 0;
};

int entry(void* context, logs::RecordView record, int64_t seconds) {
  auto& seen = *static_cast<Seen*>(context);
  ++seen.selected;
  constexpr int64_t kBound = int64_t{65536 + 2} * 366 * 86400;
  FUZZ_CHECK(seconds == logs::kNoTime || (seconds > -kBound && seconds < kBound));
  FUZZ_CHECK(record.name().size() <= 8 && record.use().size() <= 8 &&
             record.comment().size() <= 40);
  char line[reports::ReportChannel::kLongestPiece];
  for (bool printer : {false, true}) {
    const char* end = reports::putShortEntry(line, record, seconds, printer);
    // The name and use columns are eight characters whatever the length.
    FUZZ_CHECK(std::string_view(line + 8, 2) == "| " && std::string_view(line + 18, 2) == "| ");
    checkLines(line, end);
  }
  checkLines(line, reports::writeLongLines(line, record));
  if (seconds > 0) {
    const char* end = reports::writeTempRecord(line, record, seconds);
    // Eight lines whatever the texts hold.
    const std::string_view group(line, static_cast<size_t>(end - line));
    FUZZ_CHECK(count(group, "\n") == 8 && count(group, "\r") == 8);
    if (seen.temp.size() < (1 << 20)) {
      seen.temp.append(group);
      ++seen.groups;
    }
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view header = input.substr(0, std::min(size, kHeader));
  const std::string_view log = input.substr(header.size());

  logs::Selection settings = logs::defaultSelection(2026);
  settings.startDate = 10101;
  settings.stopDate = 99991231;
  if (!header.empty())
    settings.searchOption = static_cast<int16_t>(static_cast<uint8_t>(header[0]) % 14);
  if (header.size() > 1) settings.searchNames[0] = std::string(header.substr(1, 8));
  if (header.size() > 9) settings.searchUses[1] = std::string(header.substr(9, 8));
  if (header.size() > 17) settings.searchComment = std::string(header.substr(17));

  const MemoryFile file(log);
  logs::RecordSource source;
  platform::RecordReader reader;
  FUZZ_CHECK(reader.openHost(file.path(), records::kLogRecordSize) == 0);
  FUZZ_CHECK(reader.wholeRecords() == static_cast<long long>(log.size() / 73));
  source.logs.push_back(std::move(reader));

  Seen seen;
  logs::ScanSink sink{&seen, entry, logs::DateRule::bothStamps};
  logs::ScanTotals totals;
  FUZZ_CHECK(logs::runScan(settings, source, sink, totals) == 0);
  FUZZ_CHECK(totals.records == log.size() / 73);
  FUZZ_CHECK(totals.selected == seen.selected && totals.selected <= totals.records);
  FUZZ_CHECK(totals.matchedTime >= 0 && totals.matchedTime <= totals.allTime);
  const double share = logs::sharePercent(totals);
  FUZZ_CHECK(share >= 0.0 && share <= 100.0);
  char total[reports::ReportChannel::kLongestPiece];
  char* totalEnd = reports::putTotalLine(total, totals);
  checkLines(total, totalEnd);
  FUZZ_CHECK(count(std::string_view(total, static_cast<size_t>(totalEnd - total)), "\r\n") == 1);

  // The temporary file back into a DIF table: one row per group, the TOTAL
  // line none.
  const MemoryFile temp(seen.temp + std::string(total, static_cast<size_t>(totalEnd - total)));
  platform::RecordReader groups;
  FUZZ_CHECK(groups.openHost(temp.path(), 1) == 0);
  std::string dif;
  reports::ReportChannel channel(
      [](void* context, const char* bytes, size_t n) {
        static_cast<std::string*>(context)->append(bytes, n);
        return 0;
      },
      &dif);
  FUZZ_CHECK(reports::convertTempToDif(groups, seen.groups, channel) == 0);
  FUZZ_CHECK(count(dif, "-1,0\r\nBOT\r\n") == seen.groups + 1);
  FUZZ_CHECK(dif.size() >= 11 && dif.substr(dif.size() - 11) == "-1,0\r\nEOD\r\n");
  return 0;
}
