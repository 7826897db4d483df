#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/dos.h"
#include "platform/file_copy.h"
#include "platform/report_file.h"
#include "platform/suite_table.h"
#include "tallycfg/tallycfg.h"

namespace tallycfg {

namespace fs = std::filesystem;

namespace {

std::string reason(int code) {
  return std::strerror(code);
}

}  // namespace

bool writeReplacing(const std::string& file, const uint8_t* bytes, size_t size,
                    std::string& error) {
  const std::string cannot = "cannot write " + printable(file) + ": ";
  std::error_code ec;
  if (file.empty() || file.back() == '/' || fs::is_directory(file, ec)) {
    error = cannot + "is a directory";
    return false;
  }
  // The platform's one writer of files the user names: a link is followed
  // and the file it names replaced, a device or a FIFO written directly.
  platform::OutputFile out;
  int code = out.createHost(file);
  if (code == 0) code = out.write(bytes, size);
  if (code == 0) code = out.commit();
  if (code != 0) {
    out.discard();
    // "Drive not ready" alone would send the person to look at a disk.
    const std::string kind = platform::entryKindOf(file);
    if (kind.empty())
      error = cannot + platform::dosErrorText(code);
    else if (platform::nobodyReadsFifo(file, code))
      error = cannot + "is a pipe (FIFO) that nobody reads";
    else
      error = cannot + "is " + kind + " (" + platform::dosErrorText(code) + ")";
    return false;
  }
  return true;
}

bool readRecordFile(const std::string& file, records::ConfigRecordBytes& bytes,
                    std::string& error) {
  const std::string name = printable(file);
  std::error_code ec;
  fs::file_status status = fs::status(file, ec);
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    error = "cannot read " + name + ": is " + platform::entryKindOf(file) +
            ", not a configuration file";
    return false;
  }
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) {
    error = "cannot read " + name + ": " + reason(errno);
    return false;
  }
  // One byte more than a record tells a longer file from a whole one.
  uint8_t buffer[records::kConfigRecordSize + 1];
  size_t got = std::fread(buffer, 1, sizeof buffer, f);
  bool failed = std::ferror(f) != 0;
  int code = errno;
  std::fclose(f);
  if (failed) {
    error = "cannot read " + name + ": " + reason(code);
    return false;
  }
  if (got != records::kConfigRecordSize) {
    uintmax_t total = fs::file_size(file, ec);
    if (ec) total = got;
    error = name + " is " + std::to_string(total) + " bytes, not 422: not a configuration file";
    return false;
  }
  std::copy_n(buffer, records::kConfigRecordSize, bytes.begin());
  return true;
}

namespace {

// The entry of a directory named so in any case, as the suite's programs
// look their files up; empty when there is none.
std::string entryIn(const fs::path& directory, const char* name) {
  std::error_code ec;
  for (fs::directory_iterator e(directory, ec), end; !ec && e != end; e.increment(ec))
    if (::strcasecmp(e->path().filename().c_str(), name) == 0) return e->path().filename();
  return {};
}

std::string shellWord(const std::string& text) {
  if (text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                             "/._-+") == std::string::npos)
    return text;
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::string suiteHint() {
  std::error_code ec;
  // The suite worked in, or the one this tallycfg belongs to.
  fs::path suite;
  const char* logIn = platform::suiteFileName(platform::SuiteRole::program);
  if (!entryIn(".", logIn).empty()) {
    suite = ".";
  } else {
    const fs::path own = fs::read_symlink("/proc/self/exe", ec).parent_path();
    if (ec || entryIn(own, logIn).empty()) return {};
    suite = own;
  }
  std::string config = entryIn(suite, "LOGS.CNF");
  if (config.empty()) config = "LOGS.CNF";
  const std::string file = suite == "." ? config : (suite / config).string();
  std::string text = "LOG-IN reads its names and uses from " + printable(file) + ".\n";
  text += "Write it, with your own names and uses, for example:\n";
  text += "  tallycfg " + printable(shellWord(file)) +
          " --name Ann --name Bob --name Other1 \\\n"
          "      --use Letters --use Budget --use Other1\n";
  text += "Other1 lets a person type a name or use of their own; --desktop K:COMMANDS\n";
  text += "gives use K commands to run after logging on. See tallycfg --help.\n";
  return text;
}

}  // namespace tallycfg
