// The totals scan against the time of reading the log alone (the page-cache
// floor), side by side in one run, over logs of 1 M and 10 M records:
//   - floor: the log read in the scan's blocks, nothing else done;
//   - scan:  tallysum report with a name and a date filter that select no
//            entry, so that nothing but the TOTAL line is written;
//   - short: tallysum report of every entry, Short, to a file (about ten
//            times the log's size);
//   - summary: tallysum summary --by name,use over the range of the scan,
//            every entry selected and grouped, against the scan.
// Each is the whole program as a user runs it, started in turns (floor, scan,
// short, floor, ...) so that a drift of the machine moves all three. Prints
// the median times, the median of each run's ratio to its floor, and the
// peak memory of each program.
//
//   totals_bench TALLYSUM [DIR] [RUNS]
//   totals_bench --read LOG        (the floor, run by the benchmark itself)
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
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/records/log_record.h"
#include "platform/record_reader.h"

extern char** environ;

namespace {

constexpr const char* kNames[] = {"Ann",   "Bob",  "Carol", "Dave", "Erik", "Fay",  "Gus",  "Hana",
                                  "Ivo",   "Jo",   "Kim",   "Lea",  "Max",  "Nina", "Otto", "Pia",
                                  "Quinn", "Rosa", "Sam",   "Tom",  "Uwe",  "Vera", "Walt", "Xia"};
constexpr const char* kUses[] = {"BUDGET",   "Games", "LETTERS", "Payroll", "TAXES",
                                 "Research", "WEB",   "Mail",    "CAD",     "Backup"};
// The scan's block: 575 groups of 25 records, as the scan reads.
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

// The floor: the log read through the scan's reader in the scan's blocks.
int readAlone(const char* path) {
  platform::RecordReader reader;
  if (reader.openHost(path, records::kLogRecordSize) != 0) return 1;
  const std::unique_ptr<uint8_t[]> block(new uint8_t[kBlockBytes]);
  uint64_t sum = 0;
  for (;;) {
    size_t got = 0;
    if (reader.readRecords(block.get(), kBlockBytes, got) != 0) return 1;
    if (got == 0) break;
    sum += block[got - 1];  // the bytes are really there
  }
  return sum == 0xFFFFFFFFFFFFFFFF ? 1 : 0;
}

struct Timing {
  double seconds = 0;
  long peakKiB = 0;
  int status = 0;
};

Timing runOnce(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  timespec start{}, end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid = 0;
  Timing t;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    t.status = -1;
    return t;
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  clock_gettime(CLOCK_MONOTONIC, &end);
  posix_spawn_file_actions_destroy(&actions);
  t.seconds = static_cast<double>(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9;
  t.peakKiB = usage.ru_maxrss;
  t.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return t;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

std::string selfPath() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--read") == 0) return readAlone(argv[2]);
  if (argc < 2) {
    std::fprintf(stderr, "usage: totals_bench TALLYSUM [DIR] [RUNS]\n");
    return 2;
  }
  const std::string tallysum = argv[1];
  const std::string dir = argc > 2 ? argv[2] : "/tmp/tallix-bench";
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  mkdir(dir.c_str(), 0755);
  const std::string self = selfPath();

  std::printf("%-6s %-7s %9s %9s %14s %12s\n", "log", "what", "median s", "ratio", "goal",
              "peak MiB");
  for (long long count : {1000000LL, 10000000LL}) {
    const std::string log = dir + "/" + std::to_string(count / 1000000) + "M.prm";
    if (!makeLog(log, count)) {
      std::fprintf(stderr, "totals_bench: cannot write %s\n", log.c_str());
      return 1;
    }
    const std::string shortOut = dir + "/short.txt";
    struct Case {
      const char* what;
      std::vector<std::string> args;
      double goal;
      size_t against = 0;  // the case its ratio is taken to: the floor, or the scan
    };
    const Case cases[] = {
        {"floor", {self, "--read", log}, 1},
        {"scan",
         {tallysum, "report", "--log", log, "--name", "Zoe", "--from", "2026-01-01", "--to",
          "2026-12-31", "-o", "/dev/null"},
         3},
        {"short", {tallysum, "report", "--log", log, "-o", shortOut}, 12},
        {"summary",
         {tallysum, "summary", "--by", "name,use", "--log", log, "--from", "2026-01-01", "--to",
          "2026-12-31", "-o", "/dev/null"},
         1.5,
         1},
    };
    (void)runOnce(cases[0].args);  // the log into the page cache
    std::vector<std::vector<double>> seconds(std::size(cases)), ratios(std::size(cases));
    std::vector<long> peak(std::size(cases), 0);
    for (int run = 0; run < runs; ++run) {
      std::vector<double> thisRun(std::size(cases), 0);
      for (size_t i = 0; i < std::size(cases); ++i) {
        const Timing t = runOnce(cases[i].args);
        if (t.status != 0) {
          std::fprintf(stderr, "totals_bench: %s ended with %d\n", cases[i].what, t.status);
          return 1;
        }
        thisRun[i] = t.seconds;
        seconds[i].push_back(t.seconds);
        ratios[i].push_back(t.seconds / thisRun[cases[i].against]);
        peak[i] = std::max(peak[i], t.peakKiB);
      }
    }
    unlink(shortOut.c_str());
    for (size_t i = 0; i < std::size(cases); ++i) {
      char goal[32] = "";
      if (i != 0)
        std::snprintf(goal, sizeof goal, "< %g x %s", cases[i].goal, cases[cases[i].against].what);
      std::printf("%-6s %-7s %9.3f %9.2f %14s %12.1f\n",
                  (std::to_string(count / 1000000) + "M").c_str(), cases[i].what,
                  median(seconds[i]), median(ratios[i]), goal,
                  static_cast<double>(peak[i]) / 1024.0);
    }
    std::fflush(stdout);
  }
  return 0;
}
