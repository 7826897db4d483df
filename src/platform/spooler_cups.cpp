// The print spooler through libcups, linked only into the programs that
// print (LOG-OFF, TALLYSUM). Every wait on the scheduler is bounded: a
// stalled cupsd must cost the person seconds, not a frozen screen.
#include <cups/cups.h>
#include <signal.h>

#include <chrono>
#include <string>

#include "platform/printer.h"

namespace platform::detail {
namespace {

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

bool sendToSpooler(const std::string& text) {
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

void resetSpoolerForTests() {
  cupsSetServer(nullptr);  // CUPS_SERVER read afresh
}

}  // namespace platform::detail
