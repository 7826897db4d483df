// tallycfg FILE --name TEXT... --use TEXT... [--password-stdin] [--desktop K:TEXT]...
// tallycfg --show FILE | --share GROUP DIR | --help | --version
#include <cstdio>
#include <string>

#include "platform/cli.h"
#include "tallycfg/tallycfg.h"

namespace {

// Gives back the exit code, so that a caller can report and leave in one return statement.
int fail(const std::string& message) {
  std::fprintf(stderr, "tallycfg: %s\n", message.c_str());
  return tallycfg::kBadInput;
}

int putOut(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  // Output to a file or pipe may wait in the buffer until here; flushing now lets a full disk
  // still change the exit code.
  if (std::fflush(stdout) != 0) return fail("cannot write to standard output");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto answer = platform::helpOrVersion(argc, argv, {"tallycfg", tallycfg::usageText()}))
    return platform::endEarly(*answer);
  tallycfg::Options options;
  std::string error;
  if (!tallycfg::parseOptions(argc, argv, options, error)) {
    const int code = fail(error);
    // The hint follows the error line and only for a bare call; a mistyped option gets the one
    // line alone.
    if (argc == 1) std::fputs(tallycfg::suiteHint().c_str(), stderr);
    return code;
  }

  if (options.mode == tallycfg::Mode::help) return putOut(tallycfg::usageText());
  if (options.mode == tallycfg::Mode::version) {
    return putOut(std::string("tallycfg ") + platform::suiteVersion() + "\n");
  }

  if (options.mode == tallycfg::Mode::share) {
    std::string done;
    const bool shared = tallycfg::shareSuite(options, done, error);
    // Printed before the result is looked at, so that steps finished ahead of a failure are still
    // told.
    if (!done.empty()) std::fwrite(done.data(), 1, done.size(), stdout);
    if (!shared) return fail(error);
    return putOut("the suite in " + options.file + " is shared by group " + options.shareGroup +
                  "\n");
  }

  if (options.mode == tallycfg::Mode::show) {
    records::ConfigRecordBytes bytes;
    if (!tallycfg::readRecordFile(options.file, bytes, error)) return fail(error);
    return putOut(tallycfg::showRecord(options.file, records::decodeConfigRecord(bytes.data())));
  }

  std::string password;
  // Read only after the options have passed. readPassword refuses an empty password, so an empty
  // string here means that none was asked for, and buildRecord takes it so.
  if (options.passwordFromStdin && !tallycfg::readPassword(password, error)) return fail(error);
  records::ConfigRecordBytes bytes =
      records::encodeConfigRecord(tallycfg::buildRecord(options, password));
  if (!tallycfg::writeReplacing(options.file, bytes.data(), bytes.size(), error)) {
    return fail(error);
  }
  return 0;
}
