/*
 * Runs Executor::ParallelFor on pools of several sizes and checks which thread runs what: each
 * index once, nested loops on the same threads, polls on the calling thread, and a stop or an
 * exception that ends the loop. The caller works as one of the threads, so a pool of n is expected
 * to start at most n - 1. The affinity helpers change only the calling thread, and the tests of
 * the shared executor run in death-test children, because its size is settled once per process.
 */
#include "refine/exec/Executor.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ModelConveniences.h"
#include "ReferenceProblems.h"

namespace orvelle::refine {
namespace {

// A poll that lets the loop run to its end; the int it is handed is not read by the tests here.
const auto kNeverStop = [](int) { return false; };

// Fails the test when two tasks run at once as one worker or a worker number is out of range.
class WorkerCheck {
 public:
  // One flag per worker number, all false at first. Atomics can be neither copied nor moved, so
  // the vector gets its final size here.
  explicit WorkerCheck(int workers) : busy_(workers) {}
  void Enter(int worker) {
    // The ASSERT macros return from Enter, so busy_ is not indexed with a bad number here.
    ASSERT_GE(worker, 0);
    ASSERT_LT(worker, static_cast<int>(busy_.size()));
    // The exchange sets the flag and returns its former value in one step. With a separate read
    // and write, two tasks entering together as one worker could both see false.
    EXPECT_FALSE(busy_[worker].exchange(true)) << "worker " << worker << " twice at once";
  }
  void Leave(int worker) { busy_[worker] = false; }

 private:
  std::vector<std::atomic<bool>> busy_;
};

TEST(Executor, RunsEveryIndexOnceOnDistinctWorkers) {
  for (int threads : {1, 3, 8}) {
    Executor pool(threads);
    for (int workers : {1, 2, 8}) {
      std::vector<int> runs(100, 0);
      WorkerCheck check(workers);
      std::atomic<bool> stop{false};
      EXPECT_TRUE(pool.ParallelFor(
          100, workers,
          [&](int i, int worker) {
            check.Enter(worker);
            // A plain int is enough: each index should run once, so no two tasks write the same
            // element.
            ++runs[i];
            // Yielding between Enter and Leave gives another thread the chance to show up under
            // the same worker number.
            std::this_thread::yield();
            check.Leave(worker);
          },
          kNeverStop, stop));
      EXPECT_EQ(runs, std::vector<int>(100, 1)) << threads << " " << workers;
    }
    // Beyond the caller, and kept for the later loops.
    EXPECT_LE(pool.ThreadsStarted(), threads - 1);
  }
}

TEST(Executor, StartsNoMoreThreadsThanThereIsWorkFor) {
  Executor pool(8);
  std::atomic<bool> stop{false};
  for (int round = 0; round < 20; ++round) {
    EXPECT_TRUE(pool.ParallelFor(
        2, 8, [](int, int) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); },
        kNeverStop, stop));
  }
  // The caller takes part, so two tasks need one thread more even though 8 workers are allowed.
  // The count is still 1 after 20 rounds, which shows that the thread is reused.
  EXPECT_EQ(pool.ThreadsStarted(), 1);
  std::vector<int> runs(1, 0);
  EXPECT_TRUE(pool.ParallelFor(
      1, 8, [&](int i, int) { ++runs[i]; }, kNeverStop, stop));
  // A single task leaves nothing to share, so the count stays as it was.
  EXPECT_EQ(pool.ThreadsStarted(), 1);
}

TEST(Executor, NestedLoopsShareTheThreads) {
  // Each outer task runs a loop of its own, as a batch of fits with a global search each does.
  Executor pool(3);
  std::atomic<bool> stop{false};
  std::vector<std::vector<int>> runs(6, std::vector<int>(50, 0));
  WorkerCheck outer(3);
  EXPECT_TRUE(pool.ParallelFor(
      6, 3,
      [&](int i, int worker) {
        outer.Enter(worker);
        std::atomic<bool> innerStop{false};
        // Worker numbers belong to a loop, not to a thread: each inner loop counts its own from 0
        // and needs its own check.
        WorkerCheck inner(3);
        EXPECT_TRUE(pool.ParallelFor(
            50, 3,
            [&](int j, int w) {
              inner.Enter(w);
              ++runs[i][j];
              std::this_thread::sleep_for(std::chrono::microseconds(100));
              inner.Leave(w);
            },
            kNeverStop, innerStop));
        outer.Leave(worker);
      },
      kNeverStop, stop));
  EXPECT_EQ(runs, std::vector<std::vector<int>>(6, std::vector<int>(50, 1)));
  // Six inner loops ask for 3 workers each on top of the outer loop, yet the pool of 3 stays
  // within 2 threads beyond the caller.
  EXPECT_LE(pool.ThreadsStarted(), 2);
}

TEST(Executor, StopsWhenPollSaysSo) {
  Executor pool(2);
  std::atomic<bool> stop{false};
  std::atomic<int> started{0};
  int polls = 0;
  const std::thread::id caller = std::this_thread::get_id();
  const bool completed = pool.ParallelFor(
      1000, 2,
      [&](int, int) {
        ++started;
        // Runs until the stop; the caller's own task ends on its own, as the caller polls
        // between its tasks.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
        // The other thread's task can end only through the stop flag, while the caller's ends
        // after 50 ms at the latest. The caller then polls, the poll returns true, and ParallelFor
        // is expected to set stop, which frees the other thread.
        while (!stop.load() &&
               (std::this_thread::get_id() != caller || std::chrono::steady_clock::now() < end)) {
          std::this_thread::yield();
        }
      },
      [&](int) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        // A plain int, as the poll runs only on the calling thread.
        ++polls;
        return true;
      },
      stop);
  EXPECT_FALSE(completed);
  EXPECT_TRUE(stop.load());
  EXPECT_GE(polls, 1);
  // Each of the two threads is held in its first task until the stop, so no third of the 1000
  // tasks may begin.
  EXPECT_LE(started.load(), 2);
}

TEST(Executor, PollsWhileTheOthersWork) {
  Executor pool(2);
  std::atomic<bool> stop{false};
  std::atomic<bool> helped{false};
  std::atomic<bool> release{false};
  int polls = 0;
  const std::thread::id caller = std::this_thread::get_id();
  EXPECT_TRUE(pool.ParallelFor(
      2, 2,
      [&](int, int) {
        if (std::this_thread::get_id() == caller) {  // waits for the other thread to take one
          // The deadline turns a pool that never brings in a second thread into a failure of the
          // helped check instead of a hang.
          const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
          while (!helped.load() && std::chrono::steady_clock::now() < end) {
            std::this_thread::yield();
          }
        } else {  // ends once the caller has polled a few times
          helped = true;
          while (!release.load()) std::this_thread::yield();
        }
      },
      [&](int) {
        // Only the third poll releases the other thread, so the loop can end only if the caller
        // goes on polling after its own task is done.
        if (++polls == 3) release = true;
        return false;
      },
      stop));
  EXPECT_TRUE(helped.load());
  EXPECT_GE(polls, 3);
}

TEST(Executor, RethrowsTheFirstFailure) {
  // With 1 thread the task throws on the caller itself; with 3 it may throw on another thread, and
  // the exception must be carried over to the caller.
  for (int threads : {1, 3}) {
    Executor pool(threads);
    std::atomic<bool> stop{false};
    EXPECT_THROW(pool.ParallelFor(
                     10, 3,
                     [](int i, int) {
                       if (i == 4) throw std::runtime_error("task failed");
                     },
                     kNeverStop, stop),
                 std::runtime_error);
  }
}

// The CPUs of the calling thread's affinity, in order.
std::vector<int> AllowedCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cpus;
  // Pid 0 means the calling thread. A failed call gives an empty list, which the affinity test
  // refuses before it goes on.
  if (sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
  }
  return cpus;
}

// Sets the affinity of the calling thread alone; threads it creates later inherit the mask, those
// already running keep theirs. Returns false when the system refuses the mask.
bool ConfineTo(const std::vector<int>& cpus) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu : cpus) CPU_SET(cpu, &set);
  return sched_setaffinity(0, sizeof set, &set) == 0;
}

TEST(Executor, UsableCpusFollowTheAffinity) {
  const std::vector<int> all = AllowedCpus();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(UsableCpus(), static_cast<int>(all.size()));
  ASSERT_TRUE(ConfineTo({all.front()}));
  EXPECT_EQ(UsableCpus(), 1);
  // Gives the thread its former CPUs back, as later tests in this process run on it too.
  ASSERT_TRUE(ConfineTo(all));
}

// Linux keeps one entry per live thread in this directory, the main thread included.
int ThreadsOfThisProcess() {
  const std::filesystem::path tasks("/proc/self/task");
  return static_cast<int>(std::distance(std::filesystem::directory_iterator(tasks),
                                        std::filesystem::directory_iterator()));
}

TEST(ExecutorDeathTest, AGlobalSearchStartsNoThreadBeyondTheCpusItMayUse) {
  // In a fresh process, whose shared executor does not exist yet: confined to one or two CPUs,
  // the search with automatic starts runs on the caller and at most one thread more.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<int> all = AllowedCpus();
  const testing::ReferenceProblem peaks = testing::GaussPeaksOnDecay();
  for (std::size_t cpus : {1, 2}) {
    if (all.size() < cpus) GTEST_SKIP() << "fewer than " << cpus << " CPUs";
    // The child exits with 2 if it could not be confined and with 1 if a count is off. For 2 CPUs
    // it expects Threads() of 2, one thread started and one more thread in the process than before
    // the search.
    EXPECT_EXIT(
        {
          if (!ConfineTo({all.begin(), all.begin() + cpus})) std::exit(2);
          const int before = ThreadsOfThisProcess();
          const std::vector<double> start(PreciseModel(peaks.Formula).ParameterCount(), 1.0);
          testing::GlobalStart(peaks.Formula, {peaks.X, peaks.Y}, start, {});
          const Executor& shared = Executor::Shared();
          const bool confined = shared.Threads() == static_cast<int>(cpus) &&
                                shared.ThreadsStarted() == static_cast<int>(cpus) - 1 &&
                                ThreadsOfThisProcess() - before == static_cast<int>(cpus) - 1;
          std::exit(confined ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << cpus << " CPUs";
  }
}

TEST(ExecutorDeathTest, SharedTakesItsSizeBeforeItsFirstUse) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The order of the && chain matters: the size 3 is accepted, Shared() then puts it to use, and
  // from there on a request for 5 must return false and change nothing.
  EXPECT_EXIT(
      {
        const bool sized = Executor::SetSharedThreads(3) && Executor::Shared().Threads() == 3 &&
                           !Executor::SetSharedThreads(5) && Executor::Shared().Threads() == 3;
        std::exit(sized ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace orvelle::refine
