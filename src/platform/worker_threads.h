// Threads for work that several processors share (the totals scan). Every
// signal that can be blocked is blocked in them, so that the program's
// handlers, and whatever they do to the terminal, run on the main thread
// alone.
#pragma once
#include <vector>

namespace platform {

// The processors this process may run on (its affinity mask), at least 1.
int usableProcessors();

// work(context, index) on a thread of its own for index 0 to count - 1,
// joined when the object goes. A thread the system refuses is not started:
// started() says how many run, and the work must not wait for the others.
class WorkerThreads {
 public:
  WorkerThreads(int count, void (*work)(void* context, int index), void* context);
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;
  ~WorkerThreads();

  int started() const { return static_cast<int>(threads_.size()); }
  void join();

  struct Start {
    void (*work)(void*, int);
    void* context;
    int index;
  };

 private:
  std::vector<unsigned long> threads_;
  std::vector<Start> starts_;
};

}  // namespace platform
