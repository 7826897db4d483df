// An invoice of 100,000 entries as a PDF against the Short report of the
// same entries, each the whole program as a user runs it, in turns
// (report, invoice, report, ...). Prints the median times, the median of
// each run's ratio to the report before it, and each program's peak memory.
//
//   invoice_bench TALLYSUM [DIR] [RUNS]
//
// DIR keeps the generated log and rates file (default /tmp/tallix-bench).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_run.h"
#include "records/log_record.h"

extern char** environ;

namespace {

using bench::median;
using bench::runOnce;
using bench::Timing;

constexpr int kEntries = 100'000;
constexpr const char* kNames[] = {"Ann", "Bob", "Carol", "Dave", "Erik", "Fay", "Gus", "Hana"};

// A year of one customer's entries, each within its day: both forms list
// every one of them.
bool makeLog(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  uint64_t state = 0x9E3779B97F4A7C15;
  for (int i = 0; i < kEntries; ++i) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    records::LogRecord r;
    r.name.assign(records::padTo(kNames[state % 8], 8));
    r.use.assign(records::padTo("BUDGET", 8));
    if ((state >> 8) % 4 == 0) r.comment.assign("monthly accounts, second pass");
    const int start = 7 * 60 + static_cast<int>((state >> 12) % 600);
    const int end = start + 1 + static_cast<int>((state >> 24) % 400);
    r.logOn.year = r.logOff.year = 2026;
    r.logOn.month = r.logOff.month = static_cast<uint8_t>((state >> 32) % 12 + 1);
    r.logOn.day = r.logOff.day = static_cast<uint8_t>((state >> 40) % 28 + 1);
    r.logOn.hour = static_cast<uint8_t>(start / 60);
    r.logOn.minute = static_cast<uint8_t>(start % 60);
    r.logOff.hour = static_cast<uint8_t>(end / 60);
    r.logOff.minute = static_cast<uint8_t>(end % 60);
    const records::LogRecordBytes b = records::encodeLogRecord(r);
    if (std::fwrite(b.data(), 1, b.size(), f) != b.size()) {
      std::fclose(f);
      return false;
    }
  }
  return std::fclose(f) == 0;
}

bool makeRates(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return false;
  std::fputs(
      "currency EUR\nincrement 6\nminimum 15\ntax 19%\nfrom Tallix Consulting\n"
      "to BUDGET Budget Office\nrate * * 85.00\nrate BUDGET Ann 95.50\n",
      f);
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: invoice_bench TALLYSUM [DIR] [RUNS]\n");
    return 2;
  }
  const std::string tallysum = argv[1];
  const std::string dir = argc > 2 ? argv[2] : "/tmp/tallix-bench";
  const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
  std::system(("mkdir -p '" + dir + "'").c_str());
  const std::string log = dir + "/invoice.prm", rates = dir + "/invoice.rat";
  if (!makeLog(log) || !makeRates(rates)) {
    std::fprintf(stderr, "invoice_bench: cannot write %s\n", dir.c_str());
    return 1;
  }
  setenv("TALLIX_CLOCK", "2026-12-31 18:00:00", 1);
  const std::vector<std::string> range = {"--log",  log,          "--use", "BUDGET",
                                          "--from", "2026-01-01", "--to",  "2026-12-31"};
  std::vector<std::string> report = {tallysum, "report"}, invoice = {tallysum, "invoice"};
  report.insert(report.end(), range.begin(), range.end());
  invoice.insert(invoice.end(), range.begin(), range.end());
  for (const char* a : {"-o", ""}) report.push_back(a);
  report.back() = dir + "/invoice-short.txt";
  for (const std::string& a :
       {std::string("--rates-file"), rates, std::string("-o"), dir + "/invoice.pdf"})
    invoice.push_back(a);

  std::vector<double> shortTimes, invoiceTimes, ratios;
  long shortPeak = 0, invoicePeak = 0;
  for (int i = 0; i < runs; ++i) {
    const Timing s = runOnce(report, 2), v = runOnce(invoice, 2);
    if (s.status != 0 || v.status != 0) {
      std::fprintf(stderr, "invoice_bench: exit codes %d and %d\n", s.status, v.status);
      return 1;
    }
    shortTimes.push_back(s.seconds);
    invoiceTimes.push_back(v.seconds);
    ratios.push_back(v.seconds / s.seconds);
    shortPeak = std::max(shortPeak, s.peakKiB);
    invoicePeak = std::max(invoicePeak, v.peakKiB);
  }
  std::printf("%d entries, %d runs\n", kEntries, runs);
  std::printf("%-14s %9s %9s %9s\n", "what", "median s", "ratio", "peak MiB");
  std::printf("%-14s %9.3f %9s %9.1f\n", "short report", median(shortTimes), "1",
              static_cast<double>(shortPeak) / 1024);
  std::printf("%-14s %9.3f %9.1f %9.1f\n", "invoice (PDF)", median(invoiceTimes), median(ratios),
              static_cast<double>(invoicePeak) / 1024);
  return 0;
}
