#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace orvelle::refine {

// The CPUs this process may run on (its affinity), at least 1.
int UsableCpus();

// A persistent pool that runs parallel loops, the calling thread taking part in each. It starts
// its threads when a loop first has work for them, never more than Threads() - 1, and keeps them
// until it ends. A loop started from a task of another loop (nested work) runs on the threads
// there are, its caller included, so nesting never adds threads and never waits on a thread
// that is not working for it.
class Executor {
 public:
  // At most threads threads at once, the caller of a loop included; below 1 counts as 1.
  explicit Executor(int threads);
  // Ends the threads; no loop may be running.
  ~Executor();
  Executor(const Executor&) = delete;
  Executor& operator=(const Executor&) = delete;

  // The process's executor, created on first use with the size SetSharedThreads gave, else
  // UsableCpus(). It is never destroyed, so that a loop still running at exit cannot outlive it.
  static Executor& Shared();
  // Sizes Shared() for its creation (0: UsableCpus()); false, and no change, once it exists.
  static bool SetSharedThreads(int threads);

  // The most threads that run a loop at once, the caller's included.
  int Threads() const { return size_; }
  // The threads started so far, the callers' not counted.
  int ThreadsStarted() const { return started_.load(); }

  // Runs task(index, worker) for every index in [0, count) on at most `workers` threads (the
  // calling one and the executor's), handing the indices out in increasing order (runs of
  // neighbours where there are many). Worker numbers lie below the smaller of workers and count,
  // and no two tasks run at once with the same one. For the outcome not to depend on the number of
  // threads or on timing, a task's result must depend on its index alone and be stored by index.
  // The calling thread calls poll(done) about every 10 ms, between its own tasks and while it waits
  // for the others' (a long task of its own delays the call), and once at the end (done: tasks
  // finished so far); when poll returns true, no further task starts, stop is set so that running
  // tasks may end early, and ParallelFor returns false. The first exception thrown by a task is
  // rethrown once every task has ended. Where no thread can be started the caller runs every task
  // itself.
  bool ParallelFor(int count, int workers, const std::function<void(int index, int worker)>& task,
                   const std::function<bool(int done)>& poll, std::atomic<bool>& stop);

 private:
  struct Loop;

  void Serve();
  Loop* JoinableLoop() const;
  void StartThreads(int wanted);
  void Drain(Loop& loop, int worker, const std::function<void()>& afterTask);

  const int size_;
  std::atomic<int> started_{0};
  std::mutex mutex_;
  std::condition_variable wake_;  // a loop was opened, or the executor ends
  std::vector<Loop*> loops_;      // the open loops, the newest last
  std::vector<std::thread> threads_;
  int idle_ = 0;  // threads waiting for a loop
  bool ending_ = false;
};

}  // namespace orvelle::refine
