// For the tests of code on several threads: a test that has not ended
// within its time ends the test program, naming itself, so that a deadlock
// fails in seconds instead of at the runner's timeout (which says nothing
// of where it hung).
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace platform::test_support {

class Watchdog {
 public:
  // Far beyond what the slowest of these tests takes under ThreadSanitizer
  // on a busy machine, far below the runner's timeout.
  static constexpr int kSeconds = 20;

  explicit Watchdog(int seconds = kSeconds) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string name =
        test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "a test";
    thread_ = std::thread([this, seconds, name] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (ended_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) return;
      std::fprintf(stderr, "%s has not ended after %d s: a deadlock? The test program ends.\n",
                   name.c_str(), seconds);
      std::fflush(stderr);
      std::abort();  // the hung threads cannot be stopped any other way
    });
  }
  ~Watchdog() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    ended_.notify_all();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace platform::test_support
