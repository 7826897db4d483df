/*
 * Runs the headless programs as child processes in a temporary directory and turns what they leave
 * behind into values a test can compare. A Suite builds the directory; start writes the keys to
 * root/.run and fills a Launch, launch forks and execs it, and finish waits, then reads the output
 * and parses the screen log into ScreenShots. The runs of one Suite share the same three files in
 * .run, so a started program must be finished before the next start. The rest builds input for
 * such runs: mouse reports, shell words, configuration files and log records.
 */
#include "harness.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/test_settings.h"
#include "records/counted_string.h"

#ifndef TALLIX_HEADLESS_DIR
#error TALLIX_HEADLESS_DIR must name the folder of the headless programs
#endif

namespace harness {

namespace {
// Reads cell i of a row that has two hex digits a cell: cell 3 is at characters 6 and 7. The
// caller checks the length first; std::stoi throws on characters that are not hex.
int hexByte(const std::string& line, size_t i) {
  return std::stoi(line.substr(2 * i, 2), nullptr, 16);
}

// Reads the log as blocks: a line with "screen", the program and the label, a line with the cursor
// and counters, then 25 rows of character codes and 25 of attributes.
std::vector<ScreenShot> parseScreens(const std::string& log) {
  std::vector<ScreenShot> shots;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("screen ", 0) != 0) continue;
    ScreenShot s;
    std::istringstream head(line.substr(7));
    head >> s.program;
    // The label is the rest of the line, since it may hold blanks ("exit 0"); std::ws drops the
    // blank in front of it.
    std::getline(head >> std::ws, s.label);
    std::getline(in, line);
    char dir[4096] = {0};
    // The directory is read to the end of the line, blanks included, and its limit of 4095 leaves
    // room for the closing zero in dir.
    std::sscanf(line.c_str(), "cursor %d %d bells %d paused %ld mode %d dir %4095[^\n]", &s.cursorX,
                &s.cursorY, &s.bells, &s.pausedMs, &s.mode, dir);
    s.dir = dir;
    // A live run may still be writing its last screen: a shot is taken only
    // when all of its rows have come.
    bool whole = true;
    for (auto* cells : {&s.chars, &s.attrs})
      for (int r = 0; r < 25 && whole; ++r) {
        // 80 cells of two digits make 160 characters; a row cut short while it is being written
        // fails here.
        whole = std::getline(in, line) && line.size() >= 160;
        for (size_t c = 0; whole && c < 80; ++c)
          (*cells)[r][c] = static_cast<uint8_t>(hexByte(line, c));
      }
    // The unfinished block is dropped, and the shots before it are still returned.
    if (!whole) break;
    shots.push_back(std::move(s));
  }
  return shots;
}

const char* boxToText(uint8_t c) {
  switch (c) {
    case 0xDA:
      return "┌";
    case 0xBF:
      return "┐";
    case 0xC0:
      return "└";
    case 0xD9:
      return "┘";
    case 0xC4:
      return "─";
    case 0xB3:
      return "│";
    case 0xC9:
      return "╔";
    case 0xBB:
      return "╗";
    case 0xC8:
      return "╚";
    case 0xBC:
      return "╝";
    case 0xCD:
      return "═";
    case 0xBA:
      return "║";
    default:
      return nullptr;
  }
}
}  // namespace

namespace {
// Button 0 at column 5, row 7 gives ESC [ < 0 ; 5 ; 7 M in the SGR form, and the bytes 32, 37 and
// 39 after ESC [ M in the X10 form.
std::string mouseReport(MouseForm form, int button, int column, int row, bool release) {
  if (form == MouseForm::sgr)
    return "\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" +
           std::to_string(row) + (release ? "m" : "M");
  // The X10 form has no closing letter to tell a release from a press, so a release is sent as
  // button code 3.
  const int b = release ? 3 : button;
  return std::string("\x1b[M") + static_cast<char>(32 + b) + static_cast<char>(32 + column) +
         static_cast<char>(32 + row);
}
}  // namespace

std::string mouseClick(MouseForm form, int column, int row) {
  return "{report " + mouseReport(form, 0, column, row, false) +
         mouseReport(form, 0, column, row, true) + "}";
}

// 35 is 32 for motion plus 3 for no button held.
std::string mouseMove(MouseForm form, int column, int row) {
  return "{report " + mouseReport(form, 35, column, row, false) + "}";
}

// A quote cannot stand inside single quotes, so each one closes the string, adds an escaped quote
// and opens it again: it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::set<std::string> filesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Polls every 2 ms instead of blocking, so that a program that hangs cannot hold up the test run
// beyond the deadline.
int waitExit(pid_t pid, int seconds) {
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Collects the killed child, which would otherwise stay behind as a zombie.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string dialogRow(const ScreenShot& s, int row) {
  return s.text(18, 5 + row, 41);
}

// text must not be longer than width: the subtraction is unsigned and would wrap round to a huge
// count.
std::string padded(const std::string& text, size_t width) {
  return text + std::string(width - text.size(), ' ');
}

// Rows and columns count from 1 as on the screen, the arrays from 0; y must be 1 to 25, as nothing
// checks it here.
std::string ScreenShot::row(int y) const {
  return std::string(chars[y - 1].begin(), chars[y - 1].end());
}

std::string ScreenShot::text(int x, int y, int length) const {
  return row(y).substr(x - 1, length);
}

bool ScreenShot::contains(std::string_view t) const {
  return rowOf(t) != 0;
}

// Searches row by row, so a text that wraps onto the next row is not found.
int ScreenShot::rowOf(std::string_view t) const {
  for (int y = 1; y <= 25; ++y)
    if (row(y).find(t) != std::string::npos) return y;
  return 0;
}

// The bar after each row makes trailing blanks visible; codes that are neither box characters nor
// printable ASCII show as dots.
std::string ScreenShot::dump() const {
  std::string out = program + " " + label + " cursor " + std::to_string(cursorX) + "," +
                    std::to_string(cursorY) + " dir " + dir + "\n";
  for (int y = 1; y <= 25; ++y) {
    for (uint8_t c : chars[y - 1]) {
      if (const char* b = boxToText(c))
        out += b;
      else
        out += (c >= 32 && c < 127) ? static_cast<char>(c) : '.';
    }
    out += "|\n";
  }
  return out;
}

// The blank shot is static so that the reference stays valid, and a failure message may call
// last() on a run that wrote no screen.
const ScreenShot& RunResult::last() const {
  static const ScreenShot none;
  return screens.empty() ? none : screens.back();
}

// The pointer leads into screens and is good only while this result lives.
const ScreenShot* RunResult::find(std::string_view label) const {
  for (const ScreenShot& s : screens)
    if (s.label == label) return &s;
  return nullptr;
}

Suite::Suite() {
  char tmpl[] = "/tmp/tallix-test-XXXXXX";
  // mkdtemp writes the final name over the X characters, so tmpl has to be a writable array.
  root = mkdtemp(tmpl);
  dir = root / "LOGS";
  fs::create_directories(dir);
  for (const char* p : {"log-in", "log-off"})
    fs::copy_file(fs::path(TALLIX_HEADLESS_DIR) / p, dir / p);
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
Suite::~Suite() {
  std::error_code ec;
  fs::remove_all(root, ec);
}

void Suite::config(const std::vector<std::string>& options, const std::string& password,
                   const std::string& file,
                   const std::vector<std::pair<std::string, std::string>>& env) {
  // The key is the built-in one unless the test gives its own, as for the
  // programs run.
  std::string cmd = "env -u TALLIX_SCRAMBLE_KEY";
  for (const auto& [name, value] : env) cmd += " " + shellQuoted(name + "=" + value);
  cmd += " " + shellQuoted(std::string(TALLIX_BIN_DIR) + "/tallycfg") + " " +
         shellQuoted((dir / file).string());
  for (const std::string& o : options) cmd += " " + shellQuoted(o);
  // A pipeline ends with the status of its last command, which is tallycfg, so its failure still
  // reaches the check below.
  if (!password.empty())
    cmd = "printf '%s\\n' " + shellQuoted(password) + " | " + cmd + " --password-stdin";
  if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "tallycfg failed: " << cmd;
}

std::vector<uint8_t> Suite::read(const std::string& name) const {
  std::string s = readText(dir / name);
  return std::vector<uint8_t>(s.begin(), s.end());
}

void Suite::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

bool Suite::exists(const std::string& name) const {
  return fs::exists(dir / name);
}

RunResult Suite::logIn(const std::string& keys, const Options& options) const {
  return run("log-in", kIdle + keys, options);
}

std::string Suite::mapDriveD() const {
  fs::create_directories(root / "d");
  return "C=" + root.string() + ";D=" + (root / "d").string();
}

RunResult Suite::run(const std::string& program, const std::string& keys,
                     const Options& options) const {
  return finish(start(program, keys, options));
}

// Prepares the files of the run and hands them to launch; the caller passes the returned process
// to finish.
pid_t Suite::start(const std::string& program, const std::string& keys,
                   const Options& options) const {
  fs::path work = root / ".run";
  fs::create_directories(work);
  fs::path keysFile = work / "keys", screens = work / "screens", output = work / "output";
  {
    std::ofstream k(keysFile, std::ios::binary | std::ios::trunc);
    k << keys;
  }
  // A program that ends before it shows a screen must not be credited with the screens of the run
  // before.
  fs::remove(screens);
  // The user nobody could not make the screen log in a folder owned by the test's user, so folder
  // and log are opened to all beforehand.
  if (options.asNobody) {
    fs::permissions(work, fs::perms::all);
    std::ofstream{screens};
    fs::permissions(screens, fs::perms::all);
  }
  // A program of the suite that a test runs is copied in when first run.
  if (!fs::exists(dir / program) && fs::exists(fs::path(TALLIX_HEADLESS_DIR) / program))
    fs::copy_file(fs::path(TALLIX_HEADLESS_DIR) / program, dir / program);
  Launch how;
  how.program = dir / program;
  how.args = options.args;
  how.env = {{"TALLIX_DRIVES", options.drives.empty() ? "C=" + root.string() : options.drives},
             {"TALLIX_SCREEN_LOG", screens.string()},
             {"TALLIX_HEADLESS_MOUSE", options.mouse ? "1" : "0"}};
  how.unset = {"NO_COLOR",         "TALLIX_PRINTER", "TALLIX_PRINTER_STATUS", "TALLIX_SCRAMBLE_KEY",
               "TALLIX_DISK_FREE", "TALLIX_CLOCK"};
  if (!options.clock.empty()) how.env.emplace_back("TALLIX_CLOCK", options.clock);
  if (!options.diskFree.empty()) how.env.emplace_back("TALLIX_DISK_FREE", options.diskFree);
  // The test's own settings come last: launch sets them in order and overwrites, so they win over
  // the defaults above.
  how.env.insert(how.env.end(), options.env.begin(), options.env.end());
  how.input = keysFile;
  how.output = output;
  how.cwd = options.cwd.empty() ? dir : root / options.cwd;
  how.asNobody = options.asNobody;
  how.openFiles = options.openFiles;
  how.closedOutput = options.closedOutput;
  return launch(how);
}

pid_t launch(const Launch& how) {
  // Everything the child needs is made before the fork.
  std::vector<std::string> words = {how.program.filename().string()};
  words.insert(words.end(), how.args.begin(), how.args.end());
  // argv points into the strings of words, which must not change from here on.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid != 0) {
    if (how.ownGroup && pid > 0) setpgid(pid, pid);  // also here: a kill may come at once
    return pid;
  }
  if (how.ownGroup) setpgid(0, 0);
  // Removal comes before setting, so a name that is in both lists, such as TALLIX_CLOCK, ends up
  // set.
  for (const std::string& name : how.unset) unsetenv(name.c_str());
  for (const auto& [name, value] : how.env) setenv(name.c_str(), value.c_str(), 1);
  // Both files are opened with the test's rights and from its own directory, before the user and
  // the directory change.
  const int in = open(how.input.c_str(), O_RDONLY);
  const int out = open(how.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) _exit(97);
  dup2(in, 0);
  dup2(out, 1);
  dup2(out, 2);
  // Closed after the copies are made, so standard error still leads to the output file.
  if (how.closedOutput) close(1);
  // An ignored signal stays ignored across exec, so the default is put back here.
  if (how.defaultSignals) {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGPIPE, SIG_DFL);
  }
  // The order matters: once setuid has given up root, the groups could no longer be changed.
  if (how.asNobody && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
    _exit(95);
  if (!how.cwd.empty() && chdir(how.cwd.c_str()) != 0) _exit(97);
  if (how.openFiles > 0) {
    // Only the three standard files: the limit is what the program has.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    // The hard limit is lowered as well, so the program cannot raise the soft one again.
    const rlimit files = {static_cast<rlim_t>(how.openFiles), static_cast<rlim_t>(how.openFiles)};
    if (setrlimit(RLIMIT_NOFILE, &files) != 0) _exit(94);
  }
  // execv returns only on failure. _exit then ends the child without running the test program's
  // exit handlers or flushing its copied buffers.
  execv(how.program.c_str(), argv.data());
  _exit(96);
}

RunResult Suite::finish(pid_t pid) const {
  const fs::path work = root / ".run", screens = work / "screens", output = work / "output";
  RunResult r;
  r.exitCode = waitExit(pid);
  // A run that was killed reports 128 + 9 = 137, with "timed out" ahead of whatever it had
  // written.
  if (r.exitCode < 0) {
    r.exitCode = 128 + SIGKILL;
    r.output = "timed out\n";
  }
  r.output += readText(output);
  r.screens = parseScreens(readText(screens));
  return r;
}

std::vector<ScreenShot> readScreens(const fs::path& screenLog) {
  return parseScreens(readText(screenLog));
}

// Bytes at the end that do not fill a whole record are ignored.
std::vector<records::LogRecord> readLog(const std::vector<uint8_t>& bytes) {
  std::vector<records::LogRecord> out;
  for (size_t i = 0; i + records::kLogRecordSize <= bytes.size(); i += records::kLogRecordSize)
    out.push_back(records::decodeLogRecord(bytes.data() + i));
  return out;
}

// Arguments are in the order day, month, year, while the stamp is filled as year, month, day. The
// log-off stamp is left as a new record has it.
records::LogRecord makeRecord(const std::string& name, const std::string& use,
                              const std::string& comment, int day, int month, int year, int hour,
                              int minute, int second) {
  records::LogRecord r;
  r.name.assign(records::padTo(name, 8));
  r.use.assign(records::padTo(use, 8));
  r.comment.assign(comment);
  r.logOn = {year, month, day, hour, minute, second};
  return r;
}

records::LogRecord stampedOff(records::LogRecord r, int day, int month, int year, int hour,
                              int minute, int second) {
  r.logOff = {year, month, day, hour, minute, second};
  return r;
}

std::vector<uint8_t> bytesOf(const records::LogRecord& record) {
  records::LogRecordBytes b = records::encodeLogRecord(record);
  return std::vector<uint8_t>(b.begin(), b.end());
}

std::vector<uint8_t> logOf(std::span<const records::LogRecord> records) {
  std::vector<uint8_t> out;
  for (const records::LogRecord& r : records) {
    const records::LogRecordBytes b = records::encodeLogRecord(r);
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

// Entries of November 2026 and of its neighbours; what each bills at an
// increment of 6 and a minimum of 15 minutes:
//   Ann    9009 s -> 2:36:00 x 95.50 = 248.30
//   Bob       1 s -> 0:15:00 x 85.00 =  21.25
//   Bob  logged off an hour before it began: 0.00, and a warning
//   Carol    59 s -> 0:15:00 x 85.00 =  21.25   (the same log-on as the next)
//   Ann     361 s -> 0:15:00 x 95.50 =  23.875, 23.88 half up
//   Dave  28800 s -> 8:00:00 x 85.00 = 680.00
//   Muller 7200 s -> 2:00:00 x 85.00 = 170.00   (into December, billed in November)
// Subtotal 1164.68, tax 19% 221.2892 -> 221.29, total 1385.97. BUD is not
// BUDGET: its entry is billed at * * 60.
const char* const kLongComment =
    "\x9A"
    "berstunden f\x81r \"Dezember\" \x85 la carte \xF1\xAB";
// The promised 53530 seconds count the entry that ends before it begins as 0. The last two
// entries, of December and October, lie outside the month.
std::vector<uint8_t> officeLog() {
  const records::LogRecord entries[] = {
      stampedOff(makeRecord("Ann", "BUDGET", "ledger, \"Q4\"", 3, 11, 2026, 9, 0, 0), 3, 11, 2026,
                 11, 30, 9),
      stampedOff(makeRecord("Bob", "BUDGET", "", 4, 11, 2026, 14, 0, 0), 4, 11, 2026, 14, 0, 1),
      stampedOff(makeRecord("Bob", "BUDGET", "back", 5, 11, 2026, 12, 0, 0), 5, 11, 2026, 11, 0, 0),
      stampedOff(makeRecord("M\x81ller", "budget", kLongComment, 30, 11, 2026, 23, 0, 0), 1, 12,
                 2026, 1, 0, 0),
      stampedOff(makeRecord("Ann", "BUD", "not budget", 6, 11, 2026, 9, 0, 0), 6, 11, 2026, 10, 0,
                 0),
      stampedOff(makeRecord("Carol", "BUDGET", "", 10, 11, 2026, 9, 0, 0), 10, 11, 2026, 9, 0, 59),
      stampedOff(makeRecord("ANN", "BUDGET", "=1+2", 10, 11, 2026, 9, 0, 0), 10, 11, 2026, 9, 6, 1),
      stampedOff(makeRecord("Dave", "BUDGET", "", 12, 11, 2026, 8, 0, 0), 12, 11, 2026, 16, 0, 0),
      stampedOff(makeRecord("ANN", "BUDGET", "", 1, 12, 2026, 9, 0, 0), 1, 12, 2026, 10, 0, 0),
      stampedOff(makeRecord("CAROL", "Letters", "", 31, 10, 2026, 9, 0, 0), 31, 10, 2026, 9, 15, 0),
  };
  return harness::logOf(entries);
}

std::vector<uint8_t> ledgerOf(long long count) {
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(count) * records::kLogRecordSize);
  for (long long i = 0; i < count; ++i) {
    // 28 days a month keep every date valid. Entry 27 is 28 December, entry 28 is 1 November, and
    // entry 336 starts again at 1 December.
    const int day = 1 + static_cast<int>(i % 28), month = 12 - static_cast<int>(i / 28 % 12);
    const std::vector<uint8_t> b =
        bytesOf(stampedOff(makeRecord(i % 2 ? "Ann" : "Tom", "Games", "e" + std::to_string(i), day,
                                      month, 2026, 9, 0, 0),
                           day, month, 2026, 10, 0, 0));
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

}  // namespace harness
