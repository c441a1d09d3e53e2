#pragma once

#include <atomic>
#include <functional>

namespace orvelle::refine {

// Runs task(index, worker) for every index in [0, count) on `workers` threads of its own (worker
// numbers 0 to workers - 1), handing the indices out in increasing order. For the outcome not to
// depend on the number of threads or on timing, a task's result must depend on its index alone
// and be stored by index. Meanwhile the calling thread calls poll(done) about every 10 ms and
// once at the end (done: tasks finished so far); when poll returns true, no further task
// starts, stop is set so that running tasks may end early, and RunParallel returns false. The first
// exception thrown by a task is rethrown once every thread has ended.
bool RunParallel(int count, int workers, const std::function<void(int index, int worker)>& task,
                 const std::function<bool(int done)>& poll, std::atomic<bool>& stop);

// The number of threads the hardware runs at once, at least 1.
int HardwareThreads();

}  // namespace orvelle::refine
