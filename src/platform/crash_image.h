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
  DirectoryImage afterCrash() { return pointNow().image; }
  // The image after a crash just after each sync so far, in order, and now.
  std::vector<DirectoryImage> crashPoints() {
    std::vector<DirectoryImage> points;
    for (const Point& point : atSyncs_) points.push_back(point.image);
    points.push_back(afterCrash());
    return points;
  }
  // The directory as a program finds it after the crash at crashPoints()[at]:
  // the names and bytes of that image, each file that is still there the
  // same file (a rename's target is told by its identity), the others new.
  // The image ends there: the syncs that follow are not told to it.
  void restore(size_t at) {
    const Point point = at < atSyncs_.size() ? atSyncs_[at] : pointNow();
    observeSyncsForTests(nullptr);
    const std::map<std::string, Key> now = listing();
    std::map<Key, std::string> where;
    for (const auto& [name, key] : now) where[key] = name;
    std::vector<std::pair<std::string, std::string>> moves;  // from the work name to the name
    for (const auto& [name, file] : point.files) {
      const std::string work = directory_ + "/.crash-" + std::to_string(moves.size());
      const auto found = where.find(keys_[file]);
      if (found != where.end() && live_.count(found->first) && live_[found->first] == file) {
        EXPECT_EQ(::link((directory_ + "/" + found->second).c_str(), work.c_str()), 0) << work;
      } else {
        std::ofstream(work, std::ios::binary).flush();
      }
      moves.emplace_back(work, directory_ + "/" + name);
    }
    for (const auto& [name, key] : now) ::unlink((directory_ + "/" + name).c_str());
    for (const auto& [work, target] : moves) EXPECT_EQ(::rename(work.c_str(), target.c_str()), 0);
    for (const auto& [name, bytes] : point.image) {
      const int fd = ::open((directory_ + "/" + name).c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      EXPECT_GE(fd, 0) << name;
      EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
      ::close(fd);
    }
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
    atSyncs_.push_back(pointNow());
  }
  void directorySynced(const std::string& directory) override {
    if (realPath(directory) != directory_) return;
    const std::map<std::string, Key> now = listing();
    retire(now);
    names_.clear();
    for (const auto& [name, key] : now) names_[name] = fileOf(key);
    atSyncs_.push_back(pointNow());
  }

 private:
  using Key = std::pair<dev_t, ino_t>;
  struct Point {
    DirectoryImage image;
    std::map<std::string, uint64_t> files;  // which file each name holds
  };
  Point pointNow() {
    const std::map<std::string, Key> now = listing();
    retire(now);
    Point point;
    for (const auto& [name, file] : names_) {
      if (now.count(name) == 0) continue;  // its removal may have reached the disk
      const auto bytes = bytes_.find(file);
      point.image[name] = bytes == bytes_.end() ? std::string() : bytes->second;
      point.files[name] = file;
    }
    return point;
  }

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
  std::vector<Point> atSyncs_;
};

}  // namespace platform::test_support
