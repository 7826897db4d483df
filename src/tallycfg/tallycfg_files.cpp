#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/dos.h"
#include "platform/report_file.h"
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
    error = cannot + platform::dosErrorText(code);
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
    error = "cannot read " + name + ": not a regular file";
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

}  // namespace tallycfg
