// The report formats against the Short report: how fast tallysum report
// writes the DIF, Long and CSV outputs, as bytes of output per second, next
// to the Short report of the same records (the goal: at least 0.7 times its
// rate, 0.8 for the DIF), over logs of 1 M and 10 M records. Every round runs the four
// formats in turn as whole programs, so that a drift of the machine moves
// all of them; a format's ratio is the median of the rounds' ratios. Prints
// the median times, the rates, the ratios and the peak memory.
//
//   formats_bench TALLYSUM [DIR] [ROUNDS]
//
// DIR keeps the generated logs and the outputs (default
// /tmp/tallix-formats-bench); a log is made once and reused when its size
// is right.
#include <fcntl.h>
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
#include <string>
#include <vector>

#include "bench_run.h"
#include "records/log_record.h"

extern char** environ;

namespace {

using bench::median;
using bench::runOnce;
using bench::Timing;

// Names and comments as an office types them: accented letters of code
// page 437, commas and quotes, and entries without a comment.
constexpr const char* kNames[] = {"Ann",     "Bob",      "J\x94rg", "M\x81ller",
                                  "Jos\x82", "ABCDEFGH", "Kim",     "Lea"};
constexpr const char* kUses[] = {"BUDGET", "Games", "LETTERS", "Payroll", "CAF\x90"};
constexpr const char* kComments[] = {
    "", "", "monthly accounts, second pass", "say \"hi\", then go", "f\x81r die Steuer", "x"};

uint64_t nextRandom(uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

bool makeLog(const std::string& path, long long count) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && st.st_size == count * 73) return true;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  uint64_t state = 0x9E3779B97F4A7C15;
  std::vector<uint8_t> block;
  for (long long i = 0; i < count; ++i) {
    const uint64_t r = nextRandom(state);
    records::LogRecord rec;
    rec.name.assign(records::padTo(kNames[r % std::size(kNames)], 8));
    rec.use.assign(records::padTo(kUses[(r >> 8) % std::size(kUses)], 8));
    rec.comment.assign(kComments[(r >> 16) % std::size(kComments)]);
    const int day = static_cast<int>((r >> 24) % 28) + 1,
              month = static_cast<int>((r >> 32) % 12) + 1;
    const int start = 7 * 60 + static_cast<int>((r >> 40) % 600),
              end = start + static_cast<int>((r >> 50) % 480) + 1;
    rec.logOn.year = rec.logOff.year = 2026;
    rec.logOn.month = rec.logOff.month = static_cast<uint8_t>(month);
    rec.logOn.day = static_cast<uint8_t>(day);
    rec.logOn.hour = static_cast<uint8_t>(start / 60);
    rec.logOn.minute = static_cast<uint8_t>(start % 60);
    rec.logOff.day = static_cast<uint8_t>(day + end / 1440);
    rec.logOff.hour = static_cast<uint8_t>(end / 60 % 24);
    rec.logOff.minute = static_cast<uint8_t>(end % 60);
    const records::LogRecordBytes b = records::encodeLogRecord(rec);
    block.insert(block.end(), b.begin(), b.end());
    if (block.size() >= (1 << 20) || i + 1 == count) {
      if (std::fwrite(block.data(), 1, block.size(), f) != block.size()) {
        std::fclose(f);
        return false;
      }
      block.clear();
    }
  }
  return std::fclose(f) == 0;
}

long long sizeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: formats_bench TALLYSUM [DIR] [ROUNDS]\n");
    return 2;
  }
  const std::string tallysum = argv[1];
  const std::string dir = argc > 2 ? argv[2] : "/tmp/tallix-formats-bench";
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 9;
  mkdir(dir.c_str(), 0755);
  setenv("TALLIX_CLOCK", "2026-12-20 10:00:00", 1);

  constexpr const char* kFormats[] = {"short", "long", "dif", "csv"};
  // The DIF is written straight from two scans of the log: 0.8.
  constexpr double kGoals[] = {0, 0.7, 0.8, 0.7};
  std::printf("%-4s %-6s %9s %9s %8s %10s %9s\n", "log", "format", "median s", "MB/s", "x short",
              "goal", "peak MiB");
  int failed = 0;
  for (long long count : {1000000LL, 10000000LL}) {
    const std::string name = std::to_string(count / 1000000) + "M";
    const std::string log = dir + "/" + name + ".prm";
    if (!makeLog(log, count)) {
      std::fprintf(stderr, "formats_bench: cannot write %s\n", log.c_str());
      return 1;
    }
    std::vector<double> seconds[4], rates[4], ratios[4];
    long peak[4] = {};
    for (int round = -1; round < rounds; ++round) {  // round -1 warms the cache
      double rate[4] = {};
      for (size_t f = 0; f < 4; ++f) {
        const std::string out = dir + "/out." + kFormats[f];
        const Timing t = runOnce({tallysum, "report", "--log", log, "--from", "2026-01-01", "--to",
                                  "2026-12-31", "--format", kFormats[f], "-o", out});
        const long long bytes = sizeOf(out);
        if (t.status != 0 || bytes <= 0) {
          std::fprintf(stderr, "formats_bench: %s failed (%d)\n", kFormats[f], t.status);
          return 1;
        }
        rate[f] = static_cast<double>(bytes) / t.seconds;
        if (round < 0) continue;
        seconds[f].push_back(t.seconds);
        rates[f].push_back(rate[f]);
        peak[f] = std::max(peak[f], t.peakKiB);
      }
      if (round >= 0)
        for (size_t f = 0; f < 4; ++f) ratios[f].push_back(rate[f] / rate[0]);
    }
    for (size_t f = 0; f < 4; ++f) {
      const double ratio = median(ratios[f]);
      const bool met = ratio >= kGoals[f];
      if (!met || peak[f] >= 16 * 1024) failed = 1;
      char goal[32] = "";
      if (f > 0) std::snprintf(goal, sizeof goal, ">= %.1f %s", kGoals[f], met ? "ok" : "NO");
      std::printf("%-4s %-6s %9.3f %9.0f %8.2f %10s %9.1f\n", name.c_str(), kFormats[f],
                  median(seconds[f]), median(rates[f]) / 1e6, ratio, goal, peak[f] / 1024.0);
    }
    for (const char* format : kFormats) std::remove((dir + "/out." + format).c_str());
  }
  std::printf("(peak memory goal: under 16 MiB for every format)\n");
  return failed;
}
