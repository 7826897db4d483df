// For the tests of src/platform (and, through common/test_support.h, of the
// layers above): settings given back after a test, and a fixture with a real
// temporary directory of its own.
#pragma once
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos_internal.h"
#include "platform/test_settings.h"

namespace platform::test_support {

// A setting (environment variable) for the length of a test; a null value
// removes it for that time.
class ScopedSetting {
 public:
  ScopedSetting(const char* name, const char* value) : name_(name) {
    if (const char* old = ::getenv(name)) {
      hadValue_ = true;
      old_ = old;
    }
    if (value == nullptr) {
      ::unsetenv(name);
    } else {
      ::setenv(name, value, 1);
    }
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

// A test's own directory, base, by its real name (the DOS layer compares
// resolved host paths). TearDown gives back the working directory and every
// setting named to set(), even when the test changed one again itself, and
// returns the DOS layer to its first-use state.
class TempDirectoryTest : public ::testing::Test {
 protected:
  // Makes /tmp/<name>-XXXXXX and notes the working directory.
  void makeBase(const std::string& name) {
    std::string pattern = "/tmp/" + name + "-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    char real[PATH_MAX];
    ASSERT_NE(::realpath(pattern.c_str(), real), nullptr);
    base = real;
    ASSERT_NE(::getcwd(real, sizeof real), nullptr);
    startCwd = real;
  }
  // A null value removes the setting.
  void set(const char* name, const char* value) { settings_.emplace_back(name, value); }
  void set(const char* name, const std::string& value) { set(name, value.c_str()); }

  void TearDown() override {
    if (!startCwd.empty()) (void)::chdir(startCwd.c_str());
    // The latest first, so that a setting made twice ends as it was before both.
    while (!settings_.empty()) settings_.pop_back();
    detail::resetDosStateForTests();
    std::error_code ignored;
    if (!base.empty()) std::filesystem::remove_all(base, ignored);
  }

  // The bytes as base/name; gives its path.
  std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = base + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  static std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::string base, startCwd;

 private:
  std::deque<ScopedSetting> settings_;
};

// Keys for the headless terminal on standard input, where it reads them,
// for the life of the object. A flow run in the test's own process must
// end before they do: when the script runs out the terminal ends the
// process.
class ScriptedKeys {
 public:
  explicit ScriptedKeys(const std::string& keys) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    if (::write(fds[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return;
    ::close(fds[1]);
    saved_ = ::dup(0);
    ::dup2(fds[0], 0);
    ::close(fds[0]);
  }
  ~ScriptedKeys() {
    if (saved_ < 0) return;
    ::dup2(saved_, 0);
    ::close(saved_);
  }
  ScriptedKeys(const ScriptedKeys&) = delete;
  ScriptedKeys& operator=(const ScriptedKeys&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace platform::test_support
