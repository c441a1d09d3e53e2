/*
 * Checks that RunParallel runs each index exactly once, stops early when its poll returns true,
 * and hands a task's exception to the caller.
 */
#include "refine/global/WorkerPool.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace orvelle::refine {
namespace {

TEST(WorkerPool, RunsEveryIndexOnceWhateverTheThreads) {
  for (int workers : {1, 3, 8}) {
    // Each index has its own element, so tasks need no lock, and a repeated index would show as 2.
    std::vector<int> runs(100, 0);
    std::atomic<bool> stop{false};
    EXPECT_TRUE(RunParallel(
        100, workers, [&](int i, int) { ++runs[i]; }, [](int) { return false; }, stop));
    EXPECT_EQ(runs, std::vector<int>(100, 1)) << workers;
  }
}

TEST(WorkerPool, StopsWhenPollSaysSo) {
  std::atomic<bool> stop{false};
  std::atomic<int> started{0};
  const bool completed = RunParallel(
      1000, 2,
      [&](int, int) {
        ++started;
        while (!stop.load()) std::this_thread::yield();  // runs until the stop
      },
      [](int) { return true; }, stop);
  EXPECT_FALSE(completed);
  EXPECT_TRUE(stop.load());
  // Each task holds its worker until the stop, so two workers start at most two of the 1000.
  EXPECT_LE(started.load(), 2);
}

TEST(WorkerPool, RethrowsTheFirstFailure) {
  std::atomic<bool> stop{false};
  EXPECT_THROW(RunParallel(
                   10, 3,
                   [](int i, int) {
                     if (i == 4) throw std::runtime_error("task failed");
                   },
                   [](int) { return false; }, stop),
               std::runtime_error);
}

}  // namespace
}  // namespace orvelle::refine
