// Scenario tests: a temporary suite directory with the headless programs in
// it, runs of those programs with scripted keys and a fixed clock, and the
// screens they showed read back with their attributes.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/records/log_record.h"

namespace harness {

namespace fs = std::filesystem;

struct ScreenShot {
  std::string program, label;
  int cursorX = 0, cursorY = 0, bells = 0, mode = 3;
  long pausedMs = 0;
  std::string dir;  // the DOS current directory when it was taken
  std::array<std::array<uint8_t, 80>, 25> chars{}, attrs{};

  std::string row(int y) const;                  // code page 437 bytes, 80 of them
  std::string text(int x, int y, int length) const;
  uint8_t ch(int x, int y) const { return chars[y - 1][x - 1]; }
  uint8_t attr(int x, int y) const { return attrs[y - 1][x - 1]; }
  bool contains(std::string_view text) const;    // on any row
  int rowOf(std::string_view text) const;        // first row holding it, 0 if none
  std::string dump() const;                      // readable, for failure messages
};

struct RunResult {
  int exitCode = -1;
  std::vector<ScreenShot> screens;
  std::string output;  // standard output and error
  const ScreenShot& last() const;
  const ScreenShot* find(std::string_view label) const;  // first with this label
};

struct Options {
  std::vector<std::string> args;
  std::string clock = "1990-03-05 09:07:03";   // empty: the host clock
  std::string cwd;   // host folder below the root to start in; empty: the suite's
  std::string drives;  // TALLIX_DRIVES; empty: C mapped to the root
  bool mouse = true;
  std::vector<std::pair<std::string, std::string>> env;
};

// root is drive C; the suite (log-in, log-off) lies in root/LOGS = C:\LOGS.
struct Suite {
  Suite();
  ~Suite();
  Suite(const Suite&) = delete;
  Suite& operator=(const Suite&) = delete;

  fs::path root, dir;

  // Runs tallycfg on dir/LOGS.CNF (or another file name) with these options
  // and settings; TALLIX_SCRAMBLE_KEY only when env gives it. A failure of
  // tallycfg fails the test.
  void config(const std::vector<std::string>& options, const std::string& password = "",
              const std::string& file = "LOGS.CNF",
              const std::vector<std::pair<std::string, std::string>>& env = {});
  std::vector<uint8_t> read(const std::string& name) const;
  void write(const std::string& name, const std::vector<uint8_t>& bytes) const;
  bool exists(const std::string& name) const;
  RunResult run(const std::string& program, const std::string& keys,
                const Options& options = {}) const;
};

// The screens a headless run wrote to its TALLIX_SCREEN_LOG file.
std::vector<ScreenShot> readScreens(const fs::path& screenLog);

// The records of a log file.
std::vector<records::LogRecord> readLog(const std::vector<uint8_t>& bytes);
records::LogRecord makeRecord(const std::string& name, const std::string& use,
                              const std::string& comment, int day, int month, int year,
                              int hour, int minute, int second);
std::vector<uint8_t> bytesOf(const records::LogRecord& record);

// A pause of the person at the keyboard: the next key is not yet waiting
// when the program looks, so it is not dropped as type-ahead.
inline const std::string kIdle = "{idle}";

// Code page 437 box characters, for comparing rows.
inline constexpr char kSingleTopLeft = '\xDA', kDoubleTopLeft = '\xC9';

}  // namespace harness
