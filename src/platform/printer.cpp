// Printer 0 (LPT1): the BIOS status byte and the printer device, given by
// TALLIX_PRINTER (a path), TALLIX_PRINTER_STATUS (status bytes to report)
// or the print spooler (the default destination's state, and one job for
// each closing of the printer), which only the programs that print link:
// spooler_cups.cpp, or spooler_none.cpp for the others.
#include "platform/printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/text_parts.h"

namespace platform {
namespace detail {
namespace {

constexpr int kReady = 144, kOffLine = 0, kPaperOut = 32;
constexpr int kIdle = 3, kProcessing = 4, kStopped = 5;  // printer-state

// Process-wide: the one printer port and the spooler behind it.
struct PrinterState {
  std::string statusSetting;  // the TALLIX_PRINTER_STATUS the index belongs to
  size_t statusIndex = 0;
  bool jobRefused = false;  // the last spooled job was refused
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
    const std::string_view item = trimmed(text.substr(i, j - i));
    i = j + 1;
    if (const std::optional<long long> value = parseDecimal(item, 0, 255))
      values.push_back(static_cast<int>(*value));
  }
  return values;
}

// A missing plain file may be created; a missing device node must not be
// replaced by a file (the printer is simply not there).
bool mayCreate(const std::string& path) {
  const std::string parent = directoryOf(path);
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

bool mentions(std::string text, std::string_view word) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text.find(word) != std::string::npos;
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
  return sendToSpooler(text) ? dosError::kNone : printerJobRefused();
}

int printerJobRefused() {
  printerState().jobRefused = true;
  return dosError::kPrinterRefused;
}

void resetPrinterForTests() {
  printerState() = PrinterState{};
  resetSpoolerForTests();
}

int statusFromSpooler(const SpoolerAnswer& a) {
  if (!a.answered) return kOffLine;
  for (const std::string& reason : a.reasons) {
    if (reason.starts_with("media-empty") || reason.starts_with("media-needed")) return kPaperOut;
  }
  if (a.state == kStopped) {
    return mentions(a.message, "paper") || mentions(a.message, "media") ? kPaperOut : kOffLine;
  }
  if (!a.accepting) return kOffLine;
  for (const std::string& reason : a.reasons) {
    if (reason.starts_with("offline")) return kOffLine;
  }
  return a.state == kIdle || a.state == kProcessing ? kReady : kOffLine;
}

}  // namespace detail

namespace {

int statusOfTheSetting() {
  detail::PrinterState& s = detail::printerState();
  const char* setting = std::getenv("TALLIX_PRINTER_STATUS");
  std::vector<int> values = detail::statusList(setting ? setting : "");
  if (!values.empty()) {
    if (s.statusSetting != setting) s = detail::PrinterState{setting, 0, s.jobRefused};
    size_t i = std::min(s.statusIndex, values.size() - 1);
    ++s.statusIndex;
    return values[i];
  }
  std::string path = detail::printerPath();
  if (!path.empty()) return detail::canAppend(path) ? detail::kReady : detail::kOffLine;
  return detail::statusFromSpooler(detail::askSpooler());
}

}  // namespace

int printerStatusByte() {
  int status = statusOfTheSetting();
  // A job was refused although the printer looked ready: the person sees the
  // dialog at least once, rather than the job sent again unasked.
  bool& refused = detail::printerState().jobRefused;
  if (refused && (status == detail::kReady || status == 128)) status = detail::kOffLine;
  refused = false;
  return status;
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
