#include "refine/exec/Executor.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <system_error>

namespace orvelle::refine {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPollInterval = std::chrono::milliseconds(10);
// A loop's indices go out in about this many chunks per worker, so that the workers still even
// out tasks of unequal length.
constexpr int kChunksPerWorker = 16;

std::atomic<int> sharedThreads{0};
std::atomic<bool> sharedMade{false};

}  // namespace

int UsableCpus() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (sched_getaffinity(0, sizeof cpus, &cpus) == 0) return std::max(1, CPU_COUNT(&cpus));
  // More CPUs than the set holds: the affinity cannot be read, the hardware can.
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// One ParallelFor: it lives on its caller's stack until every thread that joined it has left.
struct Executor::Loop {
  int Count = 0;
  int Workers = 0;
  // Indices taken at once: threads that take neighbours one by one would share the cache lines
  // of the results stored by index.
  int Chunk = 1;
  const std::function<void(int, int)>* Task = nullptr;
  std::atomic<bool>* Stop = nullptr;
  std::atomic<int> Next{0};
  std::atomic<int> Done{0};
  // Under the executor's mutex:
  int Joined = 1;   // worker numbers handed out; the caller is worker 0
  int Running = 0;  // the executor's threads in it
  std::exception_ptr Failure;
  std::condition_variable Left;  // the last of its threads left

  bool Joinable() const { return Joined < Workers && Next.load() < Count && !Stop->load(); }
};

Executor::Executor(int threads) : size_(std::max(threads, 1)) {}

Executor::~Executor() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

Executor& Executor::Shared() {
  static Executor* const shared = [] {
    sharedMade = true;
    const int threads = sharedThreads.load();
    return new Executor(threads > 0 ? threads : UsableCpus());
  }();
  return *shared;
}

bool Executor::SetSharedThreads(int threads) {
  if (sharedMade.load()) return false;
  sharedThreads = threads;
  return true;
}

// The newest loop with work for one more thread: nested loops are opened after the loops whose
// tasks wait for them.
Executor::Loop* Executor::JoinableLoop() const {
  for (auto loop = loops_.rbegin(); loop != loops_.rend(); ++loop) {
    if ((*loop)->Joinable()) return *loop;
  }
  return nullptr;
}

void Executor::Serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    Loop* loop = nullptr;
    ++idle_;
    wake_.wait(lock, [&] { return ending_ || (loop = JoinableLoop()) != nullptr; });
    --idle_;
    if (!loop) return;
    const int worker = loop->Joined++;
    ++loop->Running;
    lock.unlock();
    Drain(*loop, worker, [] {});
    lock.lock();
    if (--loop->Running == 0) loop->Left.notify_all();
  }
}

// Called under the mutex: starts threads for the wanted helpers the idle ones cannot cover,
// within the size. A thread that cannot be started leaves the work to those there are.
void Executor::StartThreads(int wanted) {
  int missing = std::min(wanted - idle_, size_ - 1 - static_cast<int>(threads_.size()));
  for (; missing > 0; --missing) {
    try {
      threads_.emplace_back([this] { Serve(); });
    } catch (const std::system_error&) {
      return;
    }
    ++started_;
  }
}

void Executor::Drain(Loop& loop, int worker, const std::function<void()>& afterTask) {
  for (;;) {
    if (loop.Stop->load()) return;
    const int first = loop.Next.fetch_add(loop.Chunk);
    if (first >= loop.Count) return;
    const int end = std::min(first + loop.Chunk, loop.Count);
    for (int index = first; index < end && !loop.Stop->load(); ++index) {
      try {
        (*loop.Task)(index, worker);
      } catch (...) {
        const std::lock_guard lock(mutex_);
        if (!loop.Failure) loop.Failure = std::current_exception();
        *loop.Stop = true;
      }
      loop.Done.fetch_add(1);
      afterTask();
    }
  }
}

bool Executor::ParallelFor(int count, int workers, const std::function<void(int, int)>& task,
                           const std::function<bool(int)>& poll, std::atomic<bool>& stop) {
  Loop loop;
  loop.Count = std::max(count, 0);
  loop.Workers = std::clamp(std::min(workers, size_), 1, std::max(count, 1));
  loop.Chunk = std::max(1, loop.Count / (kChunksPerWorker * loop.Workers));
  loop.Task = &task;
  loop.Stop = &stop;
  const bool shared = loop.Workers > 1;
  if (shared) {
    int waking = 0;
    {
      const std::lock_guard lock(mutex_);
      loops_.push_back(&loop);
      waking = std::min(idle_, loop.Workers - 1);  // the threads started now look by themselves
      StartThreads(loop.Workers - 1);
    }
    for (; waking > 0; --waking) wake_.notify_one();
  }

  bool stopped = false;
  Clock::time_point lastPoll = Clock::now();
  const auto pollNow = [&] {
    lastPoll = Clock::now();
    if (!stopped && poll(loop.Done.load())) {
      stopped = true;
      stop = true;
    }
  };
  Drain(loop, 0, [&] {
    if (Clock::now() - lastPoll >= kPollInterval) pollNow();
  });
  if (shared) {
    std::unique_lock lock(mutex_);
    loops_.erase(std::find(loops_.begin(), loops_.end(), &loop));
    while (loop.Running > 0) {
      if (loop.Left.wait_for(lock, kPollInterval) == std::cv_status::no_timeout) continue;
      lock.unlock();
      pollNow();
      lock.lock();
    }
  }
  if (loop.Failure) std::rethrow_exception(loop.Failure);
  if (!stopped && poll(loop.Done.load())) stopped = true;
  return !stopped && loop.Done.load() == loop.Count;
}

}  // namespace orvelle::refine
