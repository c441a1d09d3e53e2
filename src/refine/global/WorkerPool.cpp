/*
 * Runs numbered tasks on threads created for the call while the calling thread polls. Workers draw
 * indices from one atomic counter until it passes count or stop is set, and the last to leave
 * wakes the caller. The mutex guards running and failure.
 */
#include "refine/global/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace orvelle::refine {

bool RunParallel(int count, int workers, const std::function<void(int, int)>& task,
                 const std::function<bool(int)>& poll, std::atomic<bool>& stop) {
  workers = std::clamp(workers, 1, std::max(count, 1));
  std::atomic<int> next{0};
  std::atomic<int> done{0};
  std::mutex mutex;
  std::condition_variable finished;
  int running = workers;
  std::exception_ptr failure;

  const auto work = [&](int worker) {
    for (;;) {
      if (stop.load()) break;
      const int index = next.fetch_add(1);
      if (index >= count) break;
      try {
        task(index, worker);
      } catch (...) {
        const std::lock_guard lock(mutex);
        if (!failure) failure = std::current_exception();
        stop = true;
      }
      done.fetch_add(1);
    }
    const std::lock_guard lock(mutex);
    if (--running == 0) finished.notify_all();
  };
  std::vector<std::thread> threads;
  threads.reserve(workers);
  for (int w = 0; w < workers; ++w) threads.emplace_back(work, w);

  bool stopped = false;
  {
    std::unique_lock lock(mutex);
    while (running > 0) {
      finished.wait_for(lock, std::chrono::milliseconds(10));
      if (running == 0) break;
      // The lock is released around poll, so a slow poll cannot hold up a worker that is leaving
      // or storing its exception.
      lock.unlock();
      if (!stopped && poll(done.load())) {
        stopped = true;
        stop = true;
      }
      lock.lock();
    }
  }
  for (std::thread& thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
  if (!stopped && poll(done.load())) stopped = true;
  // The count matters too: stop may have been set from outside, leaving indices undone although
  // poll never returned true.
  return !stopped && done.load() == count;
}

int HardwareThreads() { return std::max(1u, std::thread::hardware_concurrency()); }

}  // namespace orvelle::refine
