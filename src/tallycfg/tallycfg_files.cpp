#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "tallycfg/tallycfg.h"

namespace tallycfg {

namespace fs = std::filesystem;

namespace {

std::string reason(int code) {
  return std::strerror(code);
}

// A name of its own beside the target, so the rename stays within one file
// system and never lands on somebody else's file.
std::FILE* createBeside(const fs::path& target, fs::path& temporary, int& code) {
  fs::path dir = target.parent_path();
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(random()));
    temporary = dir / ("." + target.filename().string() + ".tallycfg-" + tag);
    // "x": exclusive creation, never an existing file.
    if (std::FILE* f = std::fopen(temporary.c_str(), "wbx")) return f;
    code = errno;
    if (code != EEXIST) return nullptr;
  }
  return nullptr;
}

}  // namespace

bool writeReplacing(const std::string& file, const uint8_t* bytes, size_t size,
                    std::string& error) {
  const std::string cannot = "cannot write " + printable(file) + ": ";
  std::error_code ec;
  fs::path target(file);
  // Write through a link to the file it names rather than replacing the link.
  if (fs::is_symlink(target, ec)) {
    target = fs::weakly_canonical(target, ec);
    if (ec) {
      error = cannot + ec.message();
      return false;
    }
  }
  if (target.filename().empty()) {
    error = cannot + "it names a directory";
    return false;
  }
  fs::file_status status = fs::status(target, ec);
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    error = cannot + "not a regular file";
    return false;
  }

  fs::path temporary;
  int code = 0;
  std::FILE* f = createBeside(target, temporary, code);
  if (f == nullptr) {
    error = cannot + reason(code);
    return false;
  }
  bool written = std::fwrite(bytes, 1, size, f) == size;
  if (!written || std::fflush(f) != 0) code = errno;
  if (std::fclose(f) != 0 && written) {
    written = false;
    code = errno;
  }
  if (!written || code != 0) {
    fs::remove(temporary, ec);
    error = cannot + reason(code != 0 ? code : EIO);
    return false;
  }
  // Whoever could read or write the old file still can.
  if (fs::exists(status)) fs::permissions(temporary, status.permissions(), ec);
  fs::rename(temporary, target, ec);
  if (ec) {
    error = cannot + ec.message();
    std::error_code ignored;
    fs::remove(temporary, ignored);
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
