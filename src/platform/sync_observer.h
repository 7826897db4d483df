// What reached the disk: every fsync of a file and of a directory that the
// platform makes passes here, so that a test can tell what a crash at that
// moment would keep (platform/crash_image.h).
#pragma once
#include <string>

namespace platform {

class SyncObserver {
 public:
  // fd was synced: its bytes as they are now survive a crash.
  virtual void fileSynced(int fd) = 0;
  // directory was synced: its names as they are now survive a crash.
  virtual void directorySynced(const std::string& directory) = 0;

 protected:
  ~SyncObserver() = default;
};

// Test hook: the observer told of every successful sync from now on;
// nullptr for none (the programs never set one).
void observeSyncsForTests(SyncObserver* observer);

}  // namespace platform
