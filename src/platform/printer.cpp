// Printer 0 (LPT1): the BIOS status byte and the printer device, given by
// TALLIX_PRINTER (a path), TALLIX_PRINTER_STATUS (status bytes to report)
// or the print spooler (libcups: the default destination's state, and one
// job for each closing of the printer).
#include "platform/printer.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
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

// ---- The spooler, through libcups. Every wait on the scheduler is bounded:
// a stalled cupsd must cost the person seconds, not a frozen screen.

using SteadyClock = std::chrono::steady_clock;
constexpr auto kStateBound = std::chrono::seconds(3);  // a whole question
constexpr double kJobStallSeconds = 5;                 // a job's upload with no progress

// libcups would ask for a password on the terminal, under the program's screen.
const char* noPassword(const char*, http_t*, const char*, const char*, void*) {
  return nullptr;
}

// Called each time a wait runs out; 0 ends the request as timed out.
int beforeDeadline(http_t*, void* deadline) {
  return SteadyClock::now() < *static_cast<SteadyClock::time_point*>(deadline) ? 1 : 0;
}

// A scheduler that goes away while we write must not end us by SIGPIPE.
struct Connection {
  http_t* http = nullptr;
  SteadyClock::time_point deadline;
  struct sigaction oldPipe {};
  Connection() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &oldPipe);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    if (http) httpClose(http);
    sigaction(SIGPIPE, &oldPipe, nullptr);
  }
};

// The scheduler of CUPS_SERVER or the client configuration, with every wait
// of this connection checked against one deadline from now.
bool connectToSpooler(Connection& c) {
  cupsSetPasswordCB2(noPassword, nullptr);
  c.deadline = SteadyClock::now() + kStateBound;
  c.http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                        static_cast<int>(kStateBound / std::chrono::milliseconds(1)), nullptr);
  if (c.http) httpSetTimeout(c.http, 0.2, beforeDeadline, &c.deadline);
  return c.http != nullptr;
}

ipp_t* requestFor(ipp_op_t operation, const std::string& destination) {
  ipp_t* request = ippNewRequest(operation);
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                   "/printers/%s", destination.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  return request;
}

bool failed(const ipp_t* response) {
  return response == nullptr || cupsLastError() > IPP_STATUS_OK_CONFLICTING;
}

// LPDEST or PRINTER, else the scheduler's default.
std::string defaultDestination(Connection& c) {
  const char* name = cupsGetDefault2(c.http);
  return name ? name : "";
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
  Connection c;
  bool queued = false;
  if (connectToSpooler(c)) {
    const std::string destination = defaultDestination(c);
    if (!destination.empty()) {
      // A long report may take longer than the state question; what is
      // bounded is a wait without progress.
      httpSetTimeout(c.http, kJobStallSeconds, nullptr, nullptr);
      ipp_t* request = requestFor(IPP_OP_PRINT_JOB, destination);
      ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, "TALLIX");
      // Typed by the scheduler, as lp does with its standard input.
      ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                   CUPS_FORMAT_AUTO);
      const std::string resource = "/printers/" + destination;
      // Sent in chunks: a request given its length beforehand was read short.
      if (cupsSendRequest(c.http, request, resource.c_str(), CUPS_LENGTH_VARIABLE) ==
              HTTP_STATUS_CONTINUE &&
          cupsWriteRequestData(c.http, text.data(), text.size()) == HTTP_STATUS_CONTINUE) {
        ipp_t* response = cupsGetResponse(c.http, resource.c_str());
        queued = !failed(response);
        ippDelete(response);
      }
      ippDelete(request);
    }
  }
  return queued ? dosError::kNone : printerJobRefused();
}

int printerJobRefused() {
  printerState().jobRefused = true;
  return dosError::kPrinterRefused;
}

void resetPrinterForTests() {
  printerState() = PrinterState{};
  cupsSetServer(nullptr);  // CUPS_SERVER read afresh
}

int statusFromSpooler(const SpoolerAnswer& a) {
  if (!a.answered) return kOffLine;
  for (const std::string& reason : a.reasons) {
    if (reason.starts_with("media-empty") || reason.starts_with("media-needed")) return kPaperOut;
  }
  if (a.state == IPP_PSTATE_STOPPED) {
    return mentions(a.message, "paper") || mentions(a.message, "media") ? kPaperOut : kOffLine;
  }
  if (!a.accepting) return kOffLine;
  for (const std::string& reason : a.reasons) {
    if (reason.starts_with("offline")) return kOffLine;
  }
  return a.state == IPP_PSTATE_IDLE || a.state == IPP_PSTATE_PROCESSING ? kReady : kOffLine;
}

SpoolerAnswer askSpooler() {
  SpoolerAnswer answer;
  Connection c;
  if (!connectToSpooler(c)) return answer;
  const std::string destination = defaultDestination(c);
  if (destination.empty()) return answer;
  ipp_t* request = requestFor(IPP_OP_GET_PRINTER_ATTRIBUTES, destination);
  static const char* const wanted[] = {"printer-state", "printer-state-reasons",
                                       "printer-is-accepting-jobs", "printer-state-message"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(std::size(wanted)), nullptr, wanted);
  ipp_t* response = cupsDoRequest(c.http, request, "/");  // takes the request
  if (!failed(response)) {
    if (ipp_attribute_t* state = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM)) {
      answer.answered = true;
      answer.state = ippGetInteger(state, 0);
    }
    if (ipp_attribute_t* reasons =
            ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD)) {
      for (int i = 0; i < ippGetCount(reasons); ++i) {
        if (const char* reason = ippGetString(reasons, i, nullptr))
          answer.reasons.emplace_back(reason);
      }
    }
    if (ipp_attribute_t* accepting =
            ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
      answer.accepting = ippGetBoolean(accepting, 0) != 0;
    if (ipp_attribute_t* message =
            ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT)) {
      const char* text = ippGetString(message, 0, nullptr);
      answer.message = text ? text : "";
    }
  }
  ippDelete(response);
  return answer;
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
