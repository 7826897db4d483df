#include "platform/worker_threads.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <type_traits>

namespace platform {

static_assert(std::is_same_v<pthread_t, unsigned long>, "pthread_t is held as unsigned long");

int usableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? count : 1;
}

namespace {
void* runStart(void* start) {
  const auto* s = static_cast<const WorkerThreads::Start*>(start);
  s->work(s->context, s->index);
  return nullptr;
}
}  // namespace

WorkerThreads::WorkerThreads(int count, void (*work)(void*, int), void* context) {
  if (count <= 0) return;
  starts_.reserve(static_cast<size_t>(count));  // their places stay where the threads read them
  threads_.reserve(static_cast<size_t>(count));
  // Blocked here before each start, so that no signal reaches a new thread
  // before its mask is set: a thread takes its creator's.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  for (int i = 0; i < count; ++i) {
    starts_.push_back({work, context, i});
    pthread_t thread;
    if (pthread_create(&thread, nullptr, runStart, &starts_.back()) != 0) {
      starts_.pop_back();
      break;
    }
    threads_.push_back(thread);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void WorkerThreads::join() {
  for (const unsigned long thread : threads_) pthread_join(thread, nullptr);
  threads_.clear();
}

WorkerThreads::~WorkerThreads() {
  join();
}

}  // namespace platform
