// The print spooler through libcups, in the programs that print (LOG-OFF,
// TALLYSUM). libcups brings gnutls, Kerberos, Avahi and D-Bus with it: it is
// loaded when the spooler is first asked, not at every start. Every wait on
// the scheduler is bounded: a stalled cupsd must cost the person seconds,
// not a frozen screen.
#include <cups/cups.h>
#include <signal.h>

#include <chrono>
#include <string>

#include "platform/printer.h"
#include "platform/program.h"
#include "platform/shared_library.h"

namespace platform::detail {
namespace {

// clang-format off
#define TALLIX_CUPS_FUNCTIONS(X) \
  X(cupsSetPasswordCB2) \
  X(cupsServer) \
  X(cupsSetServer) \
  X(cupsEncryption) \
  X(cupsUser) \
  X(cupsLastError) \
  X(cupsGetDefault2) \
  X(cupsSendRequest) \
  X(cupsWriteRequestData) \
  X(cupsGetResponse) \
  X(cupsDoRequest) \
  X(httpConnect2) \
  X(httpSetTimeout) \
  X(httpClose) \
  X(httpAssembleURIf) \
  X(ippPort) \
  X(ippNewRequest) \
  X(ippAddString) \
  X(ippAddStrings) \
  X(ippDelete) \
  X(ippFindAttribute) \
  X(ippGetInteger) \
  X(ippGetCount) \
  X(ippGetString) \
  X(ippGetBoolean)
// clang-format on

struct Cups {
#define TALLIX_FIELD(f) decltype(&::f) f = nullptr;
  TALLIX_CUPS_FUNCTIONS(TALLIX_FIELD)
#undef TALLIX_FIELD
  bool loaded = false;
  std::string error;
};

const Cups& loadCups() {
  static const Cups cups = [] {
    Cups c;
    static constexpr const char* kSonames[] = {"libcups.so.2", "libcups.so"};
    const LibrarySymbol symbols[] = {
#define TALLIX_SYMBOL(f) {#f, reinterpret_cast<void**>(&c.f)},
        TALLIX_CUPS_FUNCTIONS(TALLIX_SYMBOL)
#undef TALLIX_SYMBOL
    };
    c.loaded = loadSymbols(kSonames, symbols, c.error);
    if (!c.loaded) c.error = "Printing needs libcups: " + c.error;
    return c;
  }();
  return cups;
}

// A spooler without libcups is a broken installation, as a missing library
// of the link would be.
const Cups& cups() {
  const Cups& c = loadCups();
  if (!c.loaded) unrecoverableError(c.error);
  return c;
}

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
    if (http) cups().httpClose(http);
    sigaction(SIGPIPE, &oldPipe, nullptr);
  }
};

// The scheduler of CUPS_SERVER or the client configuration, with every wait
// of this connection checked against one deadline from now.
bool connectToSpooler(Connection& c) {
  cups().cupsSetPasswordCB2(noPassword, nullptr);
  c.deadline = SteadyClock::now() + kStateBound;
  c.http = cups().httpConnect2(
      cups().cupsServer(), cups().ippPort(), nullptr, AF_UNSPEC, cups().cupsEncryption(), 1,
      static_cast<int>(kStateBound / std::chrono::milliseconds(1)), nullptr);
  if (c.http) cups().httpSetTimeout(c.http, 0.2, beforeDeadline, &c.deadline);
  return c.http != nullptr;
}

ipp_t* requestFor(ipp_op_t operation, const std::string& destination) {
  ipp_t* request = cups().ippNewRequest(operation);
  char uri[HTTP_MAX_URI];
  cups().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
                          cups().ippPort(), "/printers/%s", destination.c_str());
  cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                      cups().cupsUser());
  return request;
}

bool failed(const ipp_t* response) {
  return response == nullptr || cups().cupsLastError() > IPP_STATUS_OK_CONFLICTING;
}

// LPDEST or PRINTER, else the scheduler's default.
std::string defaultDestination(Connection& c) {
  const char* name = cups().cupsGetDefault2(c.http);
  return name ? name : "";
}

}  // namespace

bool sendToSpooler(const std::string& text) {
  Connection c;
  bool queued = false;
  if (connectToSpooler(c)) {
    const std::string destination = defaultDestination(c);
    if (!destination.empty()) {
      // A long report may take longer than the state question; what is
      // bounded is a wait without progress.
      cups().httpSetTimeout(c.http, kJobStallSeconds, nullptr, nullptr);
      ipp_t* request = requestFor(IPP_OP_PRINT_JOB, destination);
      cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, "TALLIX");
      // Typed by the scheduler, as lp does with its standard input.
      cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                          CUPS_FORMAT_AUTO);
      const std::string resource = "/printers/" + destination;
      // Sent in chunks: a request given its length beforehand was read short.
      if (cups().cupsSendRequest(c.http, request, resource.c_str(), CUPS_LENGTH_VARIABLE) ==
              HTTP_STATUS_CONTINUE &&
          cups().cupsWriteRequestData(c.http, text.data(), text.size()) == HTTP_STATUS_CONTINUE) {
        ipp_t* response = cups().cupsGetResponse(c.http, resource.c_str());
        queued = !failed(response);
        cups().ippDelete(response);
      }
      cups().ippDelete(request);
    }
  }
  return queued;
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
  cups().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                       static_cast<int>(std::size(wanted)), nullptr, wanted);
  ipp_t* response = cups().cupsDoRequest(c.http, request, "/");  // takes the request
  if (!failed(response)) {
    if (ipp_attribute_t* state = cups().ippFindAttribute(response, "printer-state", IPP_TAG_ENUM)) {
      answer.answered = true;
      answer.state = cups().ippGetInteger(state, 0);
    }
    if (ipp_attribute_t* reasons =
            cups().ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD)) {
      for (int i = 0; i < cups().ippGetCount(reasons); ++i) {
        if (const char* reason = cups().ippGetString(reasons, i, nullptr))
          answer.reasons.emplace_back(reason);
      }
    }
    if (ipp_attribute_t* accepting =
            cups().ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
      answer.accepting = cups().ippGetBoolean(accepting, 0) != 0;
    if (ipp_attribute_t* message =
            cups().ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT)) {
      const char* text = cups().ippGetString(message, 0, nullptr);
      answer.message = text ? text : "";
    }
  }
  cups().ippDelete(response);
  return answer;
}

void resetSpoolerForTests() {
  if (loadCups().loaded) loadCups().cupsSetServer(nullptr);  // CUPS_SERVER read afresh
}

}  // namespace platform::detail
