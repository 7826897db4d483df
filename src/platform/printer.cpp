// Printer 0 (LPT1): the BIOS status byte and the printer device, given by
// TALLIX_PRINTER (a path), TALLIX_PRINTER_STATUS (status bytes to report)
// or the print spooler (lpstat for the status, lp for the text).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/dos.h"
#include "platform/dos_internal.h"

namespace platform {
namespace detail {
namespace {

constexpr int kReady = 144, kOffLine = 0, kPaperOut = 32;

struct PrinterState {
  std::string statusSetting;  // the TALLIX_PRINTER_STATUS the index belongs to
  size_t statusIndex = 0;
};

PrinterState& printerState() {
  static PrinterState s;
  return s;
}

std::string printerPath() {
  const char* path = std::getenv("TALLIX_PRINTER");
  return path ? path : "";
}

std::vector<int> statusList(std::string_view text) {
  std::vector<int> values;
  size_t i = 0;
  while (i <= text.size()) {
    size_t j = text.find(',', i);
    if (j == std::string_view::npos) j = text.size();
    std::string item(text.substr(i, j - i));
    i = j + 1;
    char* end = nullptr;
    long value = std::strtol(item.c_str(), &end, 10);
    while (end && std::isspace(static_cast<unsigned char>(*end))) ++end;
    if (end != item.c_str() && *end == '\0' && value >= 0 && value <= 255)
      values.push_back(static_cast<int>(value));
  }
  return values;
}

// A missing plain file may be created; a missing device node must not be
// replaced by a file (the printer is simply not there).
bool mayCreate(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (parent == "/dev" || parent.starts_with("/dev/")) return false;
  struct stat st;
  return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         access(parent.c_str(), W_OK | X_OK) == 0;
}

// Non-blocking, so that a pipe or device with nobody behind it reports
// "not ready" instead of hanging the program.
int openForAppending(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT && mayCreate(path))
    fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool canAppend(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    return true;
  }
  return errno == ENOENT && mayCreate(path);
}

std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// "printer NAME is idle.  enabled since ...", or "printer NAME disabled
// since ... -" with the reason on the lines that follow.
int statusFromLpstat(const std::string& output, const std::string& destination) {
  std::string head = "printer " + destination + " ";
  size_t at = output.find(head);
  if (at == std::string::npos) return kOffLine;
  size_t lineEnd = output.find('\n', at);
  std::string state = lowered(output.substr(at + head.size(), lineEnd - at - head.size()));
  std::string reason = lineEnd == std::string::npos ? "" : lowered(output.substr(lineEnd));
  if (state.find("disabled") != std::string::npos)
    return reason.find("paper") != std::string::npos ? kPaperOut : kOffLine;
  if (state.find("idle") != std::string::npos || state.find("enabled") != std::string::npos ||
      state.find("printing") != std::string::npos)
    return kReady;
  return kOffLine;
}

int spoolerStatus() {
  std::string output;
  int status = 0;
  if (!runTool({"lpstat", "-d"}, {}, &output, status) || status != 0) return kOffLine;
  const std::string mark = "destination: ";
  size_t at = output.find(mark);
  if (at == std::string::npos) return kOffLine;
  std::string destination = output.substr(at + mark.size());
  destination = destination.substr(0, destination.find_first_of(" \t\r\n"));
  if (destination.empty()) return kOffLine;
  if (!runTool({"lpstat", "-p", destination}, {}, &output, status) || status != 0) return kOffLine;
  return statusFromLpstat(output, destination);
}

}  // namespace

int openPrinterDevice(DosFile& file) {
  std::string path = printerPath();
  if (path.empty()) return dosError::kNone;  // spooled at close
  file.fd = openForAppending(path);
  return file.fd < 0 ? dosErrorFromErrno(errno, Op::write, path) : dosError::kNone;
}

int spoolPrinted(const std::string& text) {
  if (text.empty()) return dosError::kNone;
  int status = 0;
  // -s: lp's "request id is ..." line would land on the program's screen.
  if (!runTool({"lp", "-s"}, text, nullptr, status) || status != 0) return dosError::kWriteError;
  return dosError::kNone;
}

void resetPrinterForTests() { printerState() = PrinterState{}; }

}  // namespace detail

int printerStatusByte() {
  detail::PrinterState& s = detail::printerState();
  const char* setting = std::getenv("TALLIX_PRINTER_STATUS");
  std::vector<int> values = detail::statusList(setting ? setting : "");
  if (!values.empty()) {
    if (s.statusSetting != setting) s = detail::PrinterState{setting, 0};
    size_t i = std::min(s.statusIndex, values.size() - 1);
    ++s.statusIndex;
    return values[i];
  }
  std::string path = detail::printerPath();
  if (!path.empty()) return detail::canAppend(path) ? detail::kReady : detail::kOffLine;
  return detail::spoolerStatus();
}

void printerSendByte(uint8_t byte) {
  std::string path = detail::printerPath();
  if (path.empty()) return;
  int fd = detail::openForAppending(path);
  if (fd < 0) return;
  while (::write(fd, &byte, 1) < 0 && errno == EINTR) {
  }
  close(fd);
}

}  // namespace platform
