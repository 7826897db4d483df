// For the unit tests: a temporary directory that the DOS layer
// makes current for the test and gives back afterwards.
#pragma once
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "platform/test_support.h"

namespace platform::test_directory {

inline std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

using platform::test_support::ScopedSetting;

namespace detail {

// The process, as the kernel names it: a death test's forked child shares
// its parent's directories and must leave them to the parent.
inline std::string processId() {
  std::error_code ignored;
  return std::filesystem::read_symlink("/proc/self", ignored).string();
}

// Directories still there when the process ends: a failing test may end it
// (a fatal error, the headless terminal's exit 99) before any destructor runs.
inline std::vector<std::pair<std::filesystem::path, std::string>>& leftDirectories() {
  static auto* directories = [] {
    auto* made = new std::vector<std::pair<std::filesystem::path, std::string>>;
    std::atexit([] {
      const std::string self = processId();
      std::error_code ignored;
      for (const auto& [path, owner] : leftDirectories())
        if (owner == self) std::filesystem::remove_all(path, ignored);
    });
    return made;
  }();
  return *directories;
}

inline void forget(const std::filesystem::path& path) {
  auto& left = leftDirectories();
  std::erase_if(left, [&](const auto& entry) { return entry.first == path; });
}

}  // namespace detail

// The drive map is the DOS layer's default (C is the host's root) whatever
// the caller's TALLIX_DRIVES; the DOS form is the one the layer itself
// finds, in case it read the map before this directory was made.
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
        detail::leftDirectories().emplace_back(host_, detail::processId());
        break;
      }
    }
    previous_ = platform::expandPath("");
    dos_ = dosFormSeenByTheDosLayer();
  }
  ~TempSuiteDirectory() {
    (void)platform::changeDirectory(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(host_, ignored);
    detail::forget(host_);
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
  // A marker file tells which drive and which tail of the host path name
  // this directory; the drive with the longest root comes first, as in the
  // DOS layer.
  std::string dosFormSeenByTheDosLayer() const {
    const std::string marker = "DOSFORM.TMP";
    std::ofstream(host_ / marker) << "x";
    const std::vector<std::string> names(std::next(host_.begin()), host_.end());
    std::string found;
    for (size_t skipped = names.size(); skipped-- > 0 && found.empty();) {
      for (int drive = 0; drive < 26 && found.empty(); ++drive) {
        if (!platform::driveMapped(drive)) continue;
        std::string dos = std::string(1, static_cast<char>('A' + drive)) + ":";
        for (size_t i = skipped; i < names.size(); ++i) dos += "\\" + names[i];
        if (platform::fileExists(dos + "\\" + marker)) found = dos;
      }
    }
    std::error_code ignored;
    std::filesystem::remove(host_ / marker, ignored);
    if (!found.empty()) return found;
    std::string rootedAtC = "C:";  // the default map, for the failure messages
    for (const std::string& name : names) rootedAtC += "\\" + name;
    return rootedAtC;
  }

  ScopedSetting drives_{"TALLIX_DRIVES", nullptr};
  std::filesystem::path host_;
  std::string dos_;
  std::string previous_;
};

}  // namespace platform::test_directory
