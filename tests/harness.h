// Scenario tests: a temporary suite directory with the headless programs in
// it, runs of those programs with scripted keys and a fixed clock, and the
// screens they showed read back with their attributes.
#pragma once
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/log_record.h"

namespace harness {

namespace fs = std::filesystem;

struct ScreenShot {
  std::string program, label;
  int cursorX = 0, cursorY = 0, bells = 0, mode = 3;
  long pausedMs = 0;
  std::string dir;  // the DOS current directory when it was taken
  std::array<std::array<uint8_t, 80>, 25> chars{}, attrs{};

  std::string row(int y) const;  // code page 437 bytes, 80 of them
  std::string text(int x, int y, int length) const;
  uint8_t ch(int x, int y) const { return chars[y - 1][x - 1]; }
  uint8_t attr(int x, int y) const { return attrs[y - 1][x - 1]; }
  bool contains(std::string_view text) const;  // on any row
  int rowOf(std::string_view text) const;      // first row holding it, 0 if none
  std::string dump() const;                    // readable, for failure messages
};

struct RunResult {
  int exitCode = -1;
  std::vector<ScreenShot> screens;
  std::string output;  // standard output and error
  const ScreenShot& last() const;
  const ScreenShot* find(std::string_view label) const;  // first with this label
};

// Every member has an initializer, so that a designated initializer may name
// only the ones a run changes.
struct Options {
  std::vector<std::string> args{};
  std::string clock = "1990-03-05 09:07:03";  // empty: the host clock
  std::string cwd{};       // host folder below the root to start in; empty: the suite's
  std::string drives{};    // TALLIX_DRIVES; empty: C mapped to the root
  std::string diskFree{};  // TALLIX_DISK_FREE; empty: none
  bool mouse = true;
  std::vector<std::pair<std::string, std::string>> env{};
  // Run as the user nobody, for what root's rights would hide (the suite's
  // folders must let nobody in).
  bool asNobody = false;
  // Standard output closed, standard error still caught.
  bool closedOutput = false;
  // The most files the program may have open (RLIMIT_NOFILE); 0: as it is.
  int openFiles = 0;
};

// A program started as a process of its own: the one place that forks and
// execs. Standard input from input, standard output and error to output.
struct Launch {
  fs::path program;                                        // the file run; its name is argv[0]
  std::vector<std::string> args{};                         // after argv[0]
  std::vector<std::pair<std::string, std::string>> env{};  // set in the program's environment
  std::vector<std::string> unset{};                        // removed from it
  fs::path input = "/dev/null", output = "/dev/null";
  fs::path cwd{};               // empty: the test's own
  bool asNobody = false;        // the user and group nobody, no other groups
  bool ownGroup = false;        // a process group of its own, to kill with its children
  bool defaultSignals = false;  // SIGINT and SIGPIPE as a shell leaves them
  int openFiles = 0;            // RLIMIT_NOFILE when above 0, only 0 to 2 open
  bool closedOutput = false;    // standard output closed, standard error kept
};
// The program's process; when it cannot be started it ends with 94 to 97.
pid_t launch(const Launch& how);

// root is drive C; the suite (log-in, log-off) lies in root/LOGS = C:\LOGS;
// another program of it (tallysum) is copied in when a test first runs it.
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
  // run in two halves, for a test that acts while the program runs: the
  // program started, and its end awaited.
  pid_t start(const std::string& program, const std::string& keys,
              const Options& options = {}) const;
  RunResult finish(pid_t pid) const;
  // LOG-IN with a pause before the keys: its start-up reads the mouse once,
  // and the pause keeps the first key or snapshot for the first screen.
  RunResult logIn(const std::string& keys, const Options& options = {}) const;
  // Makes root/d and gives the drive map (for Options::drives) with C as
  // usual and D there.
  std::string mapDriveD() const;
};

// The screens a headless run wrote to its TALLIX_SCREEN_LOG file.
std::vector<ScreenShot> readScreens(const fs::path& screenLog);

// A row of the dialog windows centred at columns 18 to 58 (the drive and
// path prompt, the clock and date/time questions): row 1 is screen row 6.
std::string dialogRow(const ScreenShot& s, int row);
// text and spaces after it to make width characters, by default a dialog row.
std::string padded(const std::string& text, size_t width = 41);

std::string readText(const fs::path& path);  // the whole file; empty when unreadable
std::set<std::string> filesIn(const fs::path& dir);
std::string shellQuoted(const std::string& text);
// The exit code of a child (128 + the signal for one that a signal ended),
// or -1 when it is still running after seconds and is killed.
int waitExit(pid_t pid, int seconds = 20);

// The attributes of a highlighted field and of a normal one.
inline constexpr uint8_t kHighlight = 0x1B;  // light cyan on blue
inline constexpr uint8_t kNormal = 0x0B;     // light cyan on black

// The records of a log file.
std::vector<records::LogRecord> readLog(const std::vector<uint8_t>& bytes);
records::LogRecord makeRecord(const std::string& name, const std::string& use,
                              const std::string& comment, int day, int month, int year, int hour,
                              int minute, int second);
// The record closed with this log-off stamp.
records::LogRecord stampedOff(records::LogRecord record, int day, int month, int year, int hour,
                              int minute, int second);
std::vector<uint8_t> bytesOf(const records::LogRecord& record);
// The records one after another, as a log holds them.
std::vector<uint8_t> logOf(std::span<const records::LogRecord> records);
inline std::vector<uint8_t> logOf(std::initializer_list<records::LogRecord> records) {
  return logOf(std::span(records.begin(), records.size()));
}

// The log of an office's November 2026 and its neighbours, for the totals
// and the bills (what each entry bills is beside it in harness.cpp): ten
// entries, 53530 seconds in all.
std::vector<uint8_t> officeLog();
// A comment of all 40 characters, accented letters of code page 437 in it.
extern const char* const kLongComment;
// A ledger of count entries of an hour, e0, e1, ...: Tom and Ann in turn,
// a day each from 1 December 2026 back through the year.
std::vector<uint8_t> ledgerOf(long long count);

// A pause of the person at the keyboard: the next key is not yet waiting
// when the program looks, so it is not dropped as type-ahead.
inline const std::string kIdle = "{idle}";

// Mouse reports as a terminal sends them, at a character cell (from 1), for
// the script's {report ...}: the SGR form (ESC [ < b ; x ; y M or m) and the
// X10 form (ESC [ M and three bytes of 32 plus the value).
enum class MouseForm { sgr, x10 };
std::string mouseClick(MouseForm form, int column, int row);  // press and release
std::string mouseMove(MouseForm form, int column, int row);   // motion, no button

// Code page 437 box characters, for comparing rows.
inline constexpr char kSingleTopLeft = '\xDA', kDoubleTopLeft = '\xC9';

}  // namespace harness
