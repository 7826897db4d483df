// The billing summary against the bare scan, side by side in one run:
// `tallysum summary --by name,use` over a log of 1 M and of 10 M records
// against `tallysum report` over the same range with a name that selects
// nothing, each the whole program as a user runs it, in turns (A B A B ...)
// so that a drift of the machine moves both. Prints the median times, the
// median of the pairs' ratios, and the peak memory of each program.
//
//   summary_bench TALLYSUM [DIR] [RUNS]
//
// DIR keeps the generated logs (default /tmp/tallix-bench); they are made
// once and reused when their size is right.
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

#include "common/records/log_record.h"

extern char** environ;

namespace {

constexpr const char* kNames[] = {"Ann",   "Bob",  "Carol", "Dave", "Erik", "Fay",  "Gus",  "Hana",
                                  "Ivo",   "Jo",   "Kim",   "Lea",  "Max",  "Nina", "Otto", "Pia",
                                  "Quinn", "Rosa", "Sam",   "Tom",  "Uwe",  "Vera", "Walt", "Xia"};
constexpr const char* kUses[] = {"BUDGET",   "Games", "LETTERS", "Payroll", "TAXES",
                                 "Research", "WEB",   "Mail",    "CAD",     "Backup"};

uint64_t nextRandom(uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

// A year of office use: every log-on in 2026, from a minute to eight hours.
bool makeLog(const std::string& path, long long records) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && st.st_size == records * 73) return true;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  uint64_t state = 0x9E3779B97F4A7C15;
  std::vector<uint8_t> block;
  block.reserve(73 * 16384);
  for (long long i = 0; i < records; ++i) {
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
    rec.logOnYear = rec.logOffYear = 2026;
    rec.logOnMonth = rec.logOffMonth = static_cast<uint8_t>(month);
    rec.logOnDay = static_cast<uint8_t>(day);
    rec.logOnHour = static_cast<uint8_t>(start / 60);
    rec.logOnMinute = static_cast<uint8_t>(start % 60);
    rec.logOnSecond = static_cast<uint8_t>((r >> 52) % 60);
    rec.logOffDay = static_cast<uint8_t>(day + end / 1440);
    rec.logOffHour = static_cast<uint8_t>(end / 60 % 24);
    rec.logOffMinute = static_cast<uint8_t>(end % 60);
    rec.logOffSecond = rec.logOnSecond;
    const records::LogRecordBytes b = records::encodeLogRecord(rec);
    block.insert(block.end(), b.begin(), b.end());
    if (block.size() >= 73 * 16384 || i + 1 == records) {
      if (std::fwrite(block.data(), 1, block.size(), f) != block.size()) {
        std::fclose(f);
        return false;
      }
      block.clear();
    }
  }
  return std::fclose(f) == 0;
}

struct Run {
  double seconds = 0;
  double peakMiB = 0;
  int exitCode = -1;
};

// The whole program, its output thrown away, timed from its start to its end.
Run runProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  timespec t0{}, t1{};
  clock_gettime(CLOCK_MONOTONIC, &t0);
  pid_t pid = 0;
  Run run;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return run;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  clock_gettime(CLOCK_MONOTONIC, &t1);
  posix_spawn_file_actions_destroy(&actions);
  run.seconds = static_cast<double>(t1.tv_sec - t0.tv_sec) +
                static_cast<double>(t1.tv_nsec - t0.tv_nsec) / 1e9;
  run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: summary_bench TALLYSUM [DIR] [RUNS]\n");
    return 2;
  }
  const std::string tallysum = argv[1];
  const std::string dir = argc > 2 ? argv[2] : "/tmp/tallix-bench";
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  mkdir(dir.c_str(), 0755);
  setenv("TALLIX_CLOCK", "2026-12-31 12:00:00", 1);

  std::printf("%-9s %-34s %9s %9s %10s\n", "records", "command", "median s", "ratio", "peak MiB");
  for (const long long records : {1000000LL, 10000000LL}) {
    const std::string log = dir + "/office-" + std::to_string(records / 1000000) + "M.prm";
    if (!makeLog(log, records)) {
      std::fprintf(stderr, "summary_bench: cannot write %s\n", log.c_str());
      return 1;
    }
    const std::vector<std::string> range = {"--log",      log,    "--from",
                                            "2026-01-01", "--to", "2026-12-31"};
    std::vector<std::string> summary = {tallysum, "summary", "--by", "name,use"};
    std::vector<std::string> bare = {tallysum, "report", "--name", "NOBODY"};
    summary.insert(summary.end(), range.begin(), range.end());
    bare.insert(bare.end(), range.begin(), range.end());

    runProgram(summary);  // the log into the page cache
    runProgram(bare);
    std::vector<double> a, b, ratio;
    double peakA = 0, peakB = 0;
    for (int i = 0; i < runs; ++i) {
      const Run ra = runProgram(summary), rb = runProgram(bare);
      if (ra.exitCode != 0 || rb.exitCode != 0) {
        std::fprintf(stderr, "summary_bench: exit codes %d and %d\n", ra.exitCode, rb.exitCode);
        return 1;
      }
      a.push_back(ra.seconds);
      b.push_back(rb.seconds);
      ratio.push_back(ra.seconds / rb.seconds);
      peakA = std::max(peakA, ra.peakMiB);
      peakB = std::max(peakB, rb.peakMiB);
    }
    std::printf("%-9lld %-34s %9.3f %9.2f %10.1f\n", records, "summary --by name,use", median(a),
                median(ratio), peakA);
    std::printf("%-9lld %-34s %9.3f %9s %10.1f\n", records, "report --name NOBODY (bare scan)",
                median(b), "1.00", peakB);
  }
  std::printf("goals: ratio within 1.5 at 10 M records; peak under 16 MiB\n");
  return 0;
}
