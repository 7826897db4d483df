// The DIF converter over any bytes as its temporary file, in each encoding:
// one row for every eight lines, every row with its seven values, the end
// of data last, and the quotes of each string value where a reader looks
// for them.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/record_reader.h"
#include "reports/dif.h"
#include "reports/report.h"

namespace {

size_t count(std::string_view text, std::string_view piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + 1))
    ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const int fd = memfd_create("tallysum-dif-fuzz", MFD_CLOEXEC);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const size_t rows = count(bytes, "\n") / 8;
  for (const reports::DifEncoding encoding :
       {reports::DifEncoding::cp437, reports::DifEncoding::latin1, reports::DifEncoding::utf8}) {
    platform::RecordReader temp;
    FUZZ_CHECK(temp.openHost(path, 1) == 0);
    std::string dif;
    reports::ReportChannel channel(
        [](void* context, const char* piece, size_t n) {
          static_cast<std::string*>(context)->append(piece, n);
          return 0;
        },
        &dif);
    reports::DifText text;
    text.encoding = encoding;
    FUZZ_CHECK(reports::convertTempToDif(temp, rows, channel, nullptr, &text) == 0);
    FUZZ_CHECK(dif.size() >= 11 && dif.substr(dif.size() - 11) == "-1,0\r\nEOD\r\n");
    // The title row and one row a group; each row's numbers are plain.
    FUZZ_CHECK(count(dif, "\r\n-1,0\r\nBOT\r\n") == rows + 1);
    FUZZ_CHECK(count(dif, "\r\nV\r\n") == 3 * rows);
    if (encoding != reports::DifEncoding::cp437) {
      // Converted, no byte of the text ends a line: every value is a line.
      const std::string_view body(dif);
      FUZZ_CHECK(count(body, "\n") == count(body, "\r\n"));
      FUZZ_CHECK(count(body, "\n") == 12 + 16 * (rows + 1) + 2);  // header, rows, end
    }
  }
  close(fd);
  return 0;
}
