// For the tests of src/common: a temporary directory that the DOS layer
// makes current for the test and gives back afterwards.
#pragma once
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/dos.h"

namespace common::test_support {

// The DOS form of a host path, with drive C as the host's root (the mapping
// when TALLIX_DRIVES is not set).
inline std::string dosPathOf(const std::filesystem::path& host) {
  std::string dos = "C:";
  for (char c : host.string()) dos += c == '/' ? '\\' : c;
  return dos;
}

inline std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A setting (environment variable) for the length of a test.
class ScopedSetting {
 public:
  ScopedSetting(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      hadValue_ = true;
      old_ = old;
    }
    ::setenv(name, value, 1);
  }
  ~ScopedSetting() {
    if (hadValue_) {
      ::setenv(name_.c_str(), old_.c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ScopedSetting(const ScopedSetting&) = delete;
  ScopedSetting& operator=(const ScopedSetting&) = delete;

 private:
  std::string name_, old_;
  bool hadValue_ = false;
};

class TempSuiteDirectory {
 public:
  TempSuiteDirectory() {
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::filesystem::path candidate =
          base / ("tallix-common-" + std::to_string(random() % 100000000));
      if (std::filesystem::create_directory(candidate)) {
        host_ = std::filesystem::canonical(candidate);
        break;
      }
    }
    previous_ = platform::expandPath("");
    dos_ = dosPathOf(host_);
  }
  ~TempSuiteDirectory() {
    (void)platform::changeDirectory(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(host_, ignored);
  }
  TempSuiteDirectory(const TempSuiteDirectory&) = delete;
  TempSuiteDirectory& operator=(const TempSuiteDirectory&) = delete;

  const std::filesystem::path& host() const { return host_; }
  const std::string& dos() const { return dos_; }
  // Makes the directory (or a subdirectory of it) current, as the programs'
  // start-up would.
  [[nodiscard]] int enter(const std::string& below = {}) const {
    if (!below.empty()) std::filesystem::create_directories(host_ / below);
    return platform::changeDirectory(below.empty() ? dos_ : dos_ + "\\" + below);
  }

  std::vector<uint8_t> read(const std::string& name) const {
    std::ifstream in(host_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(host_ / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(host_ / name); }

 private:
  std::filesystem::path host_;
  std::string dos_;
  std::string previous_;
};

}  // namespace common::test_support
