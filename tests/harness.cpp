#include "harness.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "records/counted_string.h"

#ifndef TALLIX_HEADLESS_DIR
#error TALLIX_HEADLESS_DIR must name the folder of the headless programs
#endif

namespace harness {

namespace {
int hexByte(const std::string& line, size_t i) {
  return std::stoi(line.substr(2 * i, 2), nullptr, 16);
}

std::vector<ScreenShot> parseScreens(const std::string& log) {
  std::vector<ScreenShot> shots;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("screen ", 0) != 0) continue;
    ScreenShot s;
    std::istringstream head(line.substr(7));
    head >> s.program;
    std::getline(head >> std::ws, s.label);
    std::getline(in, line);
    char dir[4096] = {0};
    std::sscanf(line.c_str(), "cursor %d %d bells %d paused %ld mode %d dir %4095[^\n]", &s.cursorX,
                &s.cursorY, &s.bells, &s.pausedMs, &s.mode, dir);
    s.dir = dir;
    // A live run may still be writing its last screen: a shot is taken only
    // when all of its rows have come.
    bool whole = true;
    for (auto* cells : {&s.chars, &s.attrs})
      for (int r = 0; r < 25 && whole; ++r) {
        whole = std::getline(in, line) && line.size() >= 160;
        for (size_t c = 0; whole && c < 80; ++c)
          (*cells)[r][c] = static_cast<uint8_t>(hexByte(line, c));
      }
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
std::string mouseReport(MouseForm form, int button, int column, int row, bool release) {
  if (form == MouseForm::sgr)
    return "\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" +
           std::to_string(row) + (release ? "m" : "M");
  const int b = release ? 3 : button;
  return std::string("\x1b[M") + static_cast<char>(32 + b) + static_cast<char>(32 + column) +
         static_cast<char>(32 + row);
}
}  // namespace

std::string mouseClick(MouseForm form, int column, int row) {
  return "{report " + mouseReport(form, 0, column, row, false) +
         mouseReport(form, 0, column, row, true) + "}";
}

std::string mouseMove(MouseForm form, int column, int row) {
  return "{report " + mouseReport(form, 35, column, row, false) + "}";
}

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

int waitExit(pid_t pid, int seconds) {
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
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

std::string padded(const std::string& text, size_t width) {
  return text + std::string(width - text.size(), ' ');
}

std::string ScreenShot::row(int y) const {
  return std::string(chars[y - 1].begin(), chars[y - 1].end());
}

std::string ScreenShot::text(int x, int y, int length) const {
  return row(y).substr(x - 1, length);
}

bool ScreenShot::contains(std::string_view t) const {
  return rowOf(t) != 0;
}

int ScreenShot::rowOf(std::string_view t) const {
  for (int y = 1; y <= 25; ++y)
    if (row(y).find(t) != std::string::npos) return y;
  return 0;
}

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

const ScreenShot& RunResult::last() const {
  static const ScreenShot none;
  return screens.empty() ? none : screens.back();
}

const ScreenShot* RunResult::find(std::string_view label) const {
  for (const ScreenShot& s : screens)
    if (s.label == label) return &s;
  return nullptr;
}

Suite::Suite() {
  char tmpl[] = "/tmp/tallix-test-XXXXXX";
  root = mkdtemp(tmpl);
  dir = root / "LOGS";
  fs::create_directories(dir);
  for (const char* p : {"log-in", "log-off"})
    fs::copy_file(fs::path(TALLIX_HEADLESS_DIR) / p, dir / p);
}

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

pid_t Suite::start(const std::string& program, const std::string& keys,
                   const Options& options) const {
  fs::path work = root / ".run";
  fs::create_directories(work);
  fs::path keysFile = work / "keys", screens = work / "screens", output = work / "output";
  {
    std::ofstream k(keysFile, std::ios::binary | std::ios::trunc);
    k << keys;
  }
  fs::remove(screens);
  if (options.asNobody) {
    fs::permissions(work, fs::perms::all);
    std::ofstream{screens};
    fs::permissions(screens, fs::perms::all);
  }
  // A program of the suite that a test runs is copied in when first run.
  if (!fs::exists(dir / program) && fs::exists(fs::path(TALLIX_HEADLESS_DIR) / program))
    fs::copy_file(fs::path(TALLIX_HEADLESS_DIR) / program, dir / program);
  fs::path cwd = options.cwd.empty() ? dir : root / options.cwd;
  pid_t pid = fork();
  if (pid == 0) {
    setenv("TALLIX_DRIVES",
           options.drives.empty() ? ("C=" + root.string()).c_str() : options.drives.c_str(), 1);
    if (options.clock.empty())
      unsetenv("TALLIX_CLOCK");
    else
      setenv("TALLIX_CLOCK", options.clock.c_str(), 1);
    setenv("TALLIX_SCREEN_LOG", screens.c_str(), 1);
    setenv("TALLIX_HEADLESS_MOUSE", options.mouse ? "1" : "0", 1);
    for (const char* v : {"NO_COLOR", "TALLIX_PRINTER", "TALLIX_PRINTER_STATUS",
                          "TALLIX_SCRAMBLE_KEY", "TALLIX_DISK_FREE"})
      unsetenv(v);
    if (!options.diskFree.empty()) setenv("TALLIX_DISK_FREE", options.diskFree.c_str(), 1);
    for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
    int in = open(keysFile.c_str(), O_RDONLY);
    int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    if (options.closedOutput) close(1);
    if (options.asNobody &&
        (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(95);
    if (chdir(cwd.c_str()) != 0) _exit(97);
    if (options.openFiles > 0) {
      // Only the three standard files: the limit is what the program has.
      for (int fd = 3; fd < 1024; ++fd) close(fd);
      const rlimit files = {static_cast<rlim_t>(options.openFiles),
                            static_cast<rlim_t>(options.openFiles)};
      if (setrlimit(RLIMIT_NOFILE, &files) != 0) _exit(94);
    }
    std::vector<std::string> args = {program};
    args.insert(args.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv((dir / program).c_str(), argv.data());
    _exit(96);
  }
  return pid;
}

RunResult Suite::finish(pid_t pid) const {
  const fs::path work = root / ".run", screens = work / "screens", output = work / "output";
  RunResult r;
  r.exitCode = waitExit(pid);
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

std::vector<records::LogRecord> readLog(const std::vector<uint8_t>& bytes) {
  std::vector<records::LogRecord> out;
  for (size_t i = 0; i + records::kLogRecordSize <= bytes.size(); i += records::kLogRecordSize)
    out.push_back(records::decodeLogRecord(bytes.data() + i));
  return out;
}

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

}  // namespace harness
