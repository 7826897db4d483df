// The totals scan against its yardsticks, each pair run in turns (A B A B
// ...) so that a drift of the machine moves both, over logs of 10 M and 30 M
// records (warm in the page cache), with the processors limited to 1, 2, 4
// and all that this process may use (the scan takes as many threads):
//   - scan against `cat LOG`: tallysum report with a name and a date range
//     that select no entry, so that nothing but the TOTAL line is written;
//   - the same scan against name_scanner: short_scanner given the name,
//     the same loop written as plainly as it can be in C (one thread; the
//     row of one processor is the figure that counts);
//   - short against short_scanner: the Short report of every entry to a
//     file, against a plain C program writing the same bytes and putting its
//     file in place as the report does (synced; the bytes are compared);
//   - summary against scan: tallysum summary --by name,use over the range.
// First the start of tallysum, log-off and log-in (--version, from the
// folder of TALLYSUM) against `true`. Prints for each the median time of A
// and of B, the median of the ratios A/B pair by pair, the goal, and A's
// peak memory (which grows with the processors the scan may use).
//
//   totals_bench TALLYSUM SHORT_SCANNER [DIR] [RUNS] [MILLIONS...]
//
// DIR keeps the generated logs (default /tmp/tallix-bench); they are made
// once and reused when their size is right. RUNS defaults to 9, the logs to
// 10 and 30 million records.
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_run.h"
#include "records/log_record.h"

extern char** environ;

namespace {

using bench::median;
using bench::runOnce;
using bench::Timing;

constexpr const char* kNames[] = {"Ann",   "Bob",  "Carol", "Dave", "Erik", "Fay",  "Gus",  "Hana",
                                  "Ivo",   "Jo",   "Kim",   "Lea",  "Max",  "Nina", "Otto", "Pia",
                                  "Quinn", "Rosa", "Sam",   "Tom",  "Uwe",  "Vera", "Walt", "Xia"};
constexpr const char* kUses[] = {"BUDGET",   "Games", "LETTERS", "Payroll", "TAXES",
                                 "Research", "WEB",   "Mail",    "CAD",     "Backup"};
constexpr size_t kBlockBytes = 73 * 25 * 575;

uint64_t nextRandom(uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

// A year of office use: log-ons all through 2026, a minute to eight hours.
bool makeLog(const std::string& path, long long count) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && st.st_size == count * 73) return true;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  uint64_t state = 0x2545F4914F6CDD1D;
  std::vector<uint8_t> block;
  block.reserve(kBlockBytes);
  for (long long i = 0; i < count; ++i) {
    const uint64_t r = nextRandom(state);
    records::LogRecord rec;
    rec.name.assign(records::padTo(kNames[r % std::size(kNames)], 8));
    rec.use.assign(records::padTo(kUses[(r >> 8) % std::size(kUses)], 8));
    if ((r >> 16) % 4 == 0) rec.comment.assign("monthly accounts, second pass");
    const int day = static_cast<int>((r >> 20) % 28) + 1,
              month = static_cast<int>((r >> 28) % 12) + 1;
    const int minutes = static_cast<int>((r >> 32) % 480) + 1,
              start = 7 * 60 + static_cast<int>((r >> 42) % 600);
    const int end = start + minutes;
    rec.logOn.year = rec.logOff.year = 2026;
    rec.logOn.month = rec.logOff.month = static_cast<uint8_t>(month);
    rec.logOn.day = static_cast<uint8_t>(day);
    rec.logOn.hour = static_cast<uint8_t>(start / 60);
    rec.logOn.minute = static_cast<uint8_t>(start % 60);
    rec.logOn.second = static_cast<uint8_t>((r >> 52) % 60);
    rec.logOff.day = static_cast<uint8_t>(day + end / 1440);
    rec.logOff.hour = static_cast<uint8_t>(end / 60 % 24);
    rec.logOff.minute = static_cast<uint8_t>(end % 60);
    rec.logOff.second = rec.logOn.second;
    const records::LogRecordBytes b = records::encodeLogRecord(rec);
    block.insert(block.end(), b.begin(), b.end());
    if (block.size() + 73 > kBlockBytes || i + 1 == count) {
      if (std::fwrite(block.data(), 1, block.size(), f) != block.size()) {
        std::fclose(f);
        return false;
      }
      block.clear();
    }
  }
  return std::fclose(f) == 0;
}

bool sameBytes(const std::string& a, const std::string& b) {
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  if (!x || !y) return false;
  std::vector<char> p(1 << 20), q(1 << 20);
  for (;;) {
    x.read(p.data(), static_cast<std::streamsize>(p.size()));
    y.read(q.data(), static_cast<std::streamsize>(q.size()));
    if (x.gcount() != y.gcount()) return false;
    if (x.gcount() == 0) return true;
    if (std::memcmp(p.data(), q.data(), static_cast<size_t>(x.gcount())) != 0) return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: totals_bench TALLYSUM SHORT_SCANNER [DIR] [RUNS] [MILLIONS...]\n");
    return 2;
  }
  const std::string tallysum = argv[1], scanner = argv[2];
  const std::string dir = argc > 3 ? argv[3] : "/tmp/tallix-bench";
  const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 9;
  std::vector<long long> millions;
  for (int i = 5; i < argc; ++i) millions.push_back(std::atoll(argv[i]));
  if (millions.empty()) millions = {10, 30};
  mkdir(dir.c_str(), 0755);

  // The processors this process may use; each row runs on the first k.
  cpu_set_t all;
  CPU_ZERO(&all);
  sched_getaffinity(0, sizeof all, &all);
  std::vector<int> cpus;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &all)) cpus.push_back(c);
  std::vector<int> counts = {1, 2, 4};
  counts.erase(std::remove_if(counts.begin(), counts.end(),
                              [&](int k) { return k >= static_cast<int>(cpus.size()); }),
               counts.end());
  counts.push_back(static_cast<int>(cpus.size()));

  std::printf("%-4s %-4s %-8s %-13s %9s %9s %7s %8s %9s\n", "log", "cpus", "A", "B", "A med s",
              "B med s", "A/B", "goal", "A MiB");
  // The start: --version of the programs beside tallysum against a program
  // that does nothing, many short runs in turns.
  const std::string bin = tallysum.substr(0, tallysum.find_last_of('/') + 1);
  for (const char* program : {"tallysum", "log-off", "log-in"}) {
    std::vector<double> a, b, ratio;
    long peak = 0;
    for (int run = 0; run < 10 * runs; ++run) {
      const Timing ta = runOnce({bin + program, "--version"}, 1), tb = runOnce({"true"}, 1);
      if (ta.status != 0 || tb.status != 0) {
        std::fprintf(stderr, "totals_bench: %s --version ended with %d\n", program, ta.status);
        return 1;
      }
      a.push_back(ta.seconds);
      b.push_back(tb.seconds);
      ratio.push_back(ta.seconds / tb.seconds);
      peak = std::max(peak, ta.peakKiB);
    }
    std::printf("%-4s %-4zu %-8s %-13s %9.4f %9.4f %7.2f %8s %9.1f\n", "-", cpus.size(), program,
                "true", median(a), median(b), median(ratio), "<= 2.5",
                static_cast<double>(peak) / 1024.0);
  }
  std::fflush(stdout);

  for (long long m : millions) {
    const std::string log = dir + "/" + std::to_string(m) + "M.prm";
    if (!makeLog(log, m * 1000000)) {
      std::fprintf(stderr, "totals_bench: cannot write %s\n", log.c_str());
      return 1;
    }
    const std::string ours = dir + "/short.txt", theirs = dir + "/short-c.txt";
    const std::vector<std::string> scan = {tallysum, "report",     "--log",  log,
                                           "--name", "Zoe",        "--from", "2026-01-01",
                                           "--to",   "2026-12-31", "-o",     "/dev/null"};
    struct Pair {
      const char *a, *b;
      std::vector<std::string> argsA, argsB;
      const char* goal;
    };
    const std::string nameOut = dir + "/name.txt", nameTheirs = dir + "/name-c.txt";
    const Pair pairs[] = {
        {"scan", "cat", scan, {"cat", log}, "<= 1.0"},
        {"scan",
         "name_scanner",
         {tallysum, "report", "--log", log, "--name", "Zoe", "--from", "2026-01-01", "--to",
          "2026-12-31", "-o", nameOut},
         {scanner, log, nameTheirs, "20260101", "20261231", "Zoe"},
         "<= 1.15"},
        {"short",
         "short_scanner",
         {tallysum, "report", "--log", log, "--from", "1980-01-01", "--to", "2026-12-31", "-o",
          ours},
         {scanner, log, theirs, "19800101", "20261231"},
         "<= 0.8"},
        {"summary",
         "scan",
         {tallysum, "summary", "--by", "name,use", "--log", log, "--from", "2026-01-01", "--to",
          "2026-12-31", "-o", "/dev/null"},
         scan,
         ""},
    };
    bool compared = false;
    for (int k : counts) {
      cpu_set_t set;
      CPU_ZERO(&set);
      for (int i = 0; i < k; ++i) CPU_SET(cpus[static_cast<size_t>(i)], &set);
      sched_setaffinity(0, sizeof set, &set);  // the programs started inherit it
      (void)runOnce({"cat", log}, 1);          // the log into the page cache
      for (const Pair& p : pairs) {
        std::vector<double> a, b, ratio;
        long peak = 0;
        for (int run = 0; run < runs; ++run) {
          const Timing ta = runOnce(p.argsA, 1), tb = runOnce(p.argsB, 1);
          if (ta.status != 0 || tb.status != 0) {
            std::fprintf(stderr, "totals_bench: %s or %s ended with %d, %d\n", p.a, p.b, ta.status,
                         tb.status);
            return 1;
          }
          a.push_back(ta.seconds);
          b.push_back(tb.seconds);
          ratio.push_back(ta.seconds / tb.seconds);
          peak = std::max(peak, ta.peakKiB);
        }
        if (std::strcmp(p.a, "short") == 0 && !compared) {
          compared = true;
          if (!sameBytes(ours, theirs)) {
            std::fprintf(stderr, "totals_bench: the report and short_scanner differ\n");
            return 1;
          }
        }
        if (std::strcmp(p.b, "name_scanner") == 0 && !sameBytes(nameOut, nameTheirs)) {
          std::fprintf(stderr, "totals_bench: the scan and name_scanner differ\n");
          return 1;
        }
        std::printf("%-4s %-4d %-8s %-13s %9.3f %9.3f %7.2f %8s %9.1f\n",
                    (std::to_string(m) + "M").c_str(), k, p.a, p.b, median(a), median(b),
                    median(ratio), p.goal, static_cast<double>(peak) / 1024.0);
        std::fflush(stdout);
      }
    }
    sched_setaffinity(0, sizeof all, &all);
    for (const std::string& f : {ours, theirs, nameOut, nameTheirs}) unlink(f.c_str());
  }
  return 0;
}
