// An invoice of 100,000 entries as text, CSV, PDF and XRechnung beside the
// Short report of the same entries, each the whole program as a user runs
// it, in turns. Prints the median times, the median of each round's ratio
// to the text invoice of that round, and each form's peak memory.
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

// Writes a log from a fixed seed and a small rates file, then builds two argument lists that share
// one selection, so both programs work on the same entries. Each turn hands the lists to runOnce,
// and the Timing values it returns feed three parallel vectors and two running peaks, which the
// table reads after the last turn. The input files and the clock variable have to be in place
// before the first turn, because the spawned programs are given those paths and inherit the
// environment.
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
      "to BUDGET Budget Office\nrate * * 85.00\nrate BUDGET Ann 95.50\n"
      "seller name \"Tallix Consulting\"\nseller street \"Hauptstr. 1\"\nseller postcode 10115\n"
      "seller city Berlin\nseller country DE\nseller vat DE123456789\n"
      "seller email a@tallix.example\nseller contact Jana\nseller phone \"+49 30 1234\"\n"
      "seller iban DE02120300000000202051\nseller days 30\ncustomer BUDGET name \"Budget Office\"\n"
      "customer BUDGET postcode 13353\ncustomer BUDGET city Berlin\ncustomer BUDGET country DE\n"
      "customer BUDGET email b@office.example\ncustomer BUDGET reference 04011000-1-2\n",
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
  // Each form a whole run, in turns: the Short report, then the invoice as
  // text, CSV, PDF and XRechnung; each ratio against the text invoice of
  // the same round.
  struct Form {
    const char* what;
    std::vector<std::string> args;
    std::vector<double> times, ratios;
    long peak = 0;
  };
  std::vector<Form> forms;
  std::vector<std::string> report = {tallysum, "report"};
  report.insert(report.end(), range.begin(), range.end());
  for (const std::string& a : {std::string("-o"), dir + "/invoice-short.txt"}) report.push_back(a);
  forms.push_back({"short report", report, {}, {}, 0});
  const struct {
    const char *what, *format, *file;
  } kInvoices[] = {{"invoice text", "text", "invoice.txt"},
                   {"invoice CSV", "csv", "invoice.csv"},
                   {"invoice PDF", "pdf", "invoice.pdf"},
                   {"XRechnung", "xrechnung", "invoice.xml"}};
  for (const auto& f : kInvoices) {
    std::vector<std::string> invoice = {tallysum, "invoice"};
    invoice.insert(invoice.end(), range.begin(), range.end());
    for (const std::string& a :
         {std::string("--rates-file"), rates, std::string("--number"), std::string("2026-100"),
          std::string("--format"), std::string(f.format), std::string("-o"), dir + "/" + f.file})
      invoice.push_back(a);
    forms.push_back({f.what, invoice, {}, {}, 0});
  }
  constexpr size_t kText = 1;
  for (int i = 0; i < runs; ++i) {
    std::vector<double> round;
    for (Form& f : forms) {
      const Timing t = runOnce(f.args, 2);
      if (t.status != 0) {
        std::fprintf(stderr, "invoice_bench: %s: exit code %d\n", f.what, t.status);
        return 1;
      }
      f.times.push_back(t.seconds);
      f.peak = std::max(f.peak, t.peakKiB);
      round.push_back(t.seconds);
    }
    for (size_t k = 0; k < forms.size(); ++k) forms[k].ratios.push_back(round[k] / round[kText]);
  }
  std::printf("%d entries, %d runs\n", kEntries, runs);
  std::printf("%-14s %9s %14s %9s\n", "what", "median s", "x text invoice", "peak MiB");
  for (const Form& f : forms)
    std::printf("%-14s %9.3f %14.2f %9.1f\n", f.what, median(f.times), median(f.ratios),
                static_cast<double>(f.peak) / 1024);
  return 0;
}
