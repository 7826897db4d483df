// For the tests: what one directory would hold after a crash (a power cut,
// the kernel gone) at a given moment, by the platform's own syncs. Bytes
// reach the disk only with a sync of their file, a name (a create, a rename)
// only with a sync of its directory; a removal may have reached it at any
// time. So the image keeps, under each name the directory held at its last
// sync, the bytes its file held at its last sync (or when the image was
// armed); a name created or renamed since is gone, a name removed since is
// gone too, and bytes never synced are lost.
#pragma once
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/sync_observer.h"

namespace platform::test_support {

// Name to bytes: the directory's plain files.
using DirectoryImage = std::map<std::string, std::string>;

class CrashImage : public SyncObserver {
 public:
  // From now on what directory holds counts as on the disk; later changes
  // only as far as the platform syncs them.
  explicit CrashImage(const std::string& directory) : directory_(realPath(directory)) {
    for (const auto& [name, key] : listing()) {
      const uint64_t file = fileOf(key);
      names_[name] = file;
      bytes_[file] = contentOf(directory_ + "/" + name);
    }
    observeSyncsForTests(this);
  }
  ~CrashImage() { observeSyncsForTests(nullptr); }
  CrashImage(const CrashImage&) = delete;
  CrashImage& operator=(const CrashImage&) = delete;

  // The directory after a crash now.
  DirectoryImage afterCrash() {
    const std::map<std::string, Key> now = listing();
    retire(now);
    DirectoryImage image;
    for (const auto& [name, file] : names_) {
      if (now.count(name) == 0) continue;  // its removal may have reached the disk
      const auto bytes = bytes_.find(file);
      image[name] = bytes == bytes_.end() ? std::string() : bytes->second;
    }
    return image;
  }
  // The image after a crash just after each sync so far, in order, and now.
  std::vector<DirectoryImage> crashPoints() {
    std::vector<DirectoryImage> points = atSyncs_;
    points.push_back(afterCrash());
    return points;
  }
  // The directory as a program finds it after the crash: exactly image.
  void restore(const DirectoryImage& image) const {
    for (const auto& [name, key] : listing()) ::unlink((directory_ + "/" + name).c_str());
    for (const auto& [name, bytes] : image)
      std::ofstream(directory_ + "/" + name, std::ios::binary) << bytes;
  }
  // An image in a line for a failure's message: each name and its size.
  static std::string summary(const DirectoryImage& image) {
    std::string text;
    for (const auto& [name, bytes] : image)
      text += (text.empty() ? "" : ", ") + name + " (" + std::to_string(bytes.size()) + " bytes)";
    return text.empty() ? "nothing" : text;
  }
  // The bytes of one file of an image; empty when it has none of that name.
  static std::string bytesOf(const DirectoryImage& image, const std::string& name) {
    const auto it = image.find(name);
    return it == image.end() ? std::string() : it->second;
  }

  void fileSynced(int fd) override {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
    retire(listing());
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n =
          ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    bytes_[fileOf({st.st_dev, st.st_ino})] = std::move(bytes);
    atSyncs_.push_back(afterCrash());
  }
  void directorySynced(const std::string& directory) override {
    if (realPath(directory) != directory_) return;
    const std::map<std::string, Key> now = listing();
    retire(now);
    names_.clear();
    for (const auto& [name, key] : now) names_[name] = fileOf(key);
    atSyncs_.push_back(afterCrash());
  }

 private:
  using Key = std::pair<dev_t, ino_t>;

  static std::string realPath(const std::string& path) {
    char real[PATH_MAX];
    return ::realpath(path.c_str(), real) != nullptr ? std::string(real) : path;
  }
  static std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::map<std::string, Key> listing() const {
    std::map<std::string, Key> names;
    DIR* dir = ::opendir(directory_.c_str());
    if (dir == nullptr) return names;
    while (const dirent* e = ::readdir(dir)) {
      struct stat st;
      if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
        names[e->d_name] = {st.st_dev, st.st_ino};
    }
    ::closedir(dir);
    return names;
  }
  // Files are told apart by more than their inode number: a number freed by
  // a rename over its name comes back for the next new file.
  uint64_t fileOf(const Key& key) {
    const auto it = live_.find(key);
    if (it != live_.end()) return it->second;
    const uint64_t file = ++files_;
    live_[key] = file;
    keys_[file] = key;
    return file;
  }
  // A file on the disk under a name that now holds another one (or none)
  // no longer owns its inode number.
  void retire(const std::map<std::string, Key>& now) {
    for (const auto& [name, file] : names_) {
      const Key key = keys_[file];
      const auto current = now.find(name);
      if (current != now.end() && current->second == key) continue;
      const auto it = live_.find(key);
      if (it != live_.end() && it->second == file) live_.erase(it);
    }
  }

  std::string directory_;
  uint64_t files_ = 0;
  std::map<Key, uint64_t> live_;           // the file each inode number is now
  std::map<uint64_t, Key> keys_;           // and back
  std::map<std::string, uint64_t> names_;  // at the directory's last sync
  std::map<uint64_t, std::string> bytes_;  // each file's at its last sync
  std::vector<DirectoryImage> atSyncs_;
};

}  // namespace platform::test_support
