// The DOS clock: host local time, or TALLIX_CLOCK standing still, plus the
// suite's correction (none in a shared suite). Setting the date or time never touches the host
// clock; it keeps an offset in seconds in logs.clk in the suite's directory,
// read afresh on every reading so that each program of the suite sees it.
// The offset is taken between civil (calendar) times, so that a change of
// daylight saving time never shifts it.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/calendar.h"
#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/report_file.h"
#include "platform/shared_suite.h"
#include "platform/suite_table.h"
#include "platform/text_parts.h"

namespace platform {
namespace detail {
namespace {

constexpr long long kDay = 86400;

// Process-wide: the suite's clock is the one clock of the process, as DOS's
// was, and a correction that could not be kept holds for the whole run.
struct ClockState {
  bool unsaved = false;  // the last correction could not be written
  long long unsavedOffset = 0;
};

ClockState& clockState() {
  static ClockState s;
  return s;
}

// TALLIX_CLOCK="YYYY-MM-DD HH:MM:SS" as civil seconds; false when unset or
// not such a value.
bool fixedClock(long long& civil) {
  const char* setting = std::getenv("TALLIX_CLOCK");
  if (setting == nullptr) return false;
  int y, mo, d, h, mi, s, used = -1;
  // The years DOS keeps: a clock outside them is a bad setting, not a clock
  // that later finds fault with dates nobody gave.
  if (std::sscanf(setting, "%4d-%2d-%2d %2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used) != 6 ||
      setting[used] != '\0' || y < 1980 || y > 2099 || !platform::realDate(y, mo, d) ||
      !platform::realTime(h, mi, s))
    return false;
  civil = platform::daysFromCivil(y, mo, d) * kDay + h * 3600 + mi * 60 + s;
  return true;
}

}  // namespace

std::string clockSettingProblem() {
  long long civil;
  if (std::getenv("TALLIX_CLOCK") == nullptr || fixedClock(civil)) return {};
  return "TALLIX_CLOCK must be a date and time from 1980-01-01 to 2099-12-31 as "
         "YYYY-MM-DD HH:MM:SS";
}

namespace {

// The uncorrected clock as civil seconds.
long long baseClock(int& hundredths) {
  long long civil = 0;
  hundredths = 0;
  if (fixedClock(civil)) return civil;
  timeval now{};
  gettimeofday(&now, nullptr);
  tm local{};
  time_t seconds = now.tv_sec;
  localtime_r(&seconds, &local);
  hundredths = static_cast<int>(now.tv_usec / 10000);
  return platform::daysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) * kDay +
         local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

std::string offsetFile() {
  return suiteDirectory() + "/" + suiteFileName(SuiteRole::clock);
}

// The suite's correction, or 0 with a note when the file is not one the
// suite could have written: not a plain file (a FIFO would hang every
// program of the suite), not a whole number of seconds, or a clock outside
// the years DOS keeps. A shared host's clock is the system's: no file there.
long long readOffset(long long base) {
  const ClockState& s = clockState();
  if (s.unsaved) return s.unsavedOffset;
  if (sharedSuite().shared) return 0;
  const std::string path = offsetFile();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0 && errno == ENOENT) return 0;
  auto ignored = [&](const char* why) {
    noteOnStandardError(path + " is ignored: " + why);
    return 0LL;
  };
  if (fd < 0) return errno == ELOOP ? ignored("it is not a plain file") : 0;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return ignored("it is not a plain file");
  }
  char text[32] = {};
  ssize_t n;
  while ((n = read(fd, text, sizeof text - 1)) < 0 && errno == EINTR) {
  }
  close(fd);
  if (n <= 0) return ignored("it holds no number of seconds");
  std::string_view held(text, static_cast<size_t>(n));
  if (held.ends_with('\n')) held.remove_suffix(1);
  const std::optional<long long> read = parseDecimal(held, LLONG_MIN, LLONG_MAX);
  if (!read) return ignored("it holds anything but a whole number of seconds");
  const long long offset = *read;
  const long long earliest = platform::daysFromCivil(1980, 1, 1) * kDay;
  const long long latest = platform::daysFromCivil(2100, 1, 1) * kDay;
  if (offset < earliest - base || offset >= latest - base)
    return ignored("it would put the clock outside 1980-2099");
  return offset;
}

// Written beside and renamed over, so a reader sees the old or the new
// offset, never half of one.
void writeOffset(long long offset) {
  const std::string text = std::to_string(offset) + "\n";
  OutputFile file;
  const bool saved = file.createSuiteHost(offsetFile()) == 0 &&
                     file.write(text.data(), text.size()) == 0 && file.commit() == 0;
  // Without the file the correction still holds for the rest of this run.
  clockState() = ClockState{!saved, offset};
}

long long correctedClock(int& hundredths) {
  const long long base = baseClock(hundredths);
  return base + readOffset(base);
}

long long floorDiv(long long a, long long b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

void resetClockForTests() {
  clockState() = ClockState{};
}

Stamp readClock(int& hundredths) {
  long long civil = correctedClock(hundredths);
  long long days = floorDiv(civil, kDay);
  long long second = civil - days * kDay;
  const std::chrono::year_month_day civilDate{std::chrono::sys_days{std::chrono::days(days)}};
  return Stamp{static_cast<int>(civilDate.year()),
               static_cast<int>(static_cast<unsigned>(civilDate.month())),
               static_cast<int>(static_cast<unsigned>(civilDate.day())),
               static_cast<int>(second / 3600),
               static_cast<int>(second / 60 % 60),
               static_cast<int>(second % 60)};
}

}  // namespace detail

using detail::kDay;

Stamp readClock() {
  int hundredths;
  return detail::readClock(hundredths);
}

bool setDate(int year, int month, int day) {
  if (year < 1980 || year > 2099 || !platform::realDate(year, month, day)) return false;
  // The host's administrator sets a shared host's clock, not a member.
  if (sharedSuite().shared) return false;
  int hundredths;
  long long base = detail::baseClock(hundredths);
  long long civil = base + detail::readOffset(base);
  long long timeOfDay = civil - detail::floorDiv(civil, kDay) * kDay;
  detail::writeOffset(platform::daysFromCivil(year, month, day) * kDay + timeOfDay - base);
  return true;
}

bool setTime(int hour, int minute, int second, int hundredths) {
  if (!platform::realTime(hour, minute, second) || hundredths < 0 || hundredths > 99) return false;
  if (sharedSuite().shared) return false;
  int unused;
  long long base = detail::baseClock(unused);
  long long days = detail::floorDiv(base + detail::readOffset(base), kDay);
  detail::writeOffset(days * kDay + hour * 3600 + minute * 60 + second - base);
  return true;
}

}  // namespace platform
