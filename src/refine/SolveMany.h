#pragma once

// Many fits at once: problems that share a formula share its compiled model, and the fits run
// in parallel. Each summary is the one Solve gives for its problem, whatever the thread count.
#include <functional>
#include <span>
#include <vector>

#include "refine/Solve.h"

namespace orvelle::refine {

// Runs task(index) once for every index in [0, count) and returns when all have run, on as many
// threads as it likes; a task's exception is rethrown. The one thing the batch needs of an
// executor, so that any pool can run it.
using RunTasks = std::function<void(int count, const std::function<void(int index)>& task)>;

// Runs the tasks on the process's executor (Executor::Shared()), on at most threads threads at
// once, 0 for as many as it has; the fits' own global searches share the same threads.
RunTasks ThreadsRunner(int threads);

// The reason a fit of a stopped batch that never started is skipped.
inline constexpr const char* kBatchStopped = "the batch was stopped before this fit";

struct ManyFitOptions {
  // Each summary's report lines too. Off, they are left empty: writing them takes about as long
  // as a small fit.
  bool ReportLines = false;
  // Each summary's curve too: X, Y, Sigma, Fitted and Residuals. Off, they are left empty, which
  // saves a pass over the data and their copies.
  bool Curve = true;
  // For fits from given starts (SearchGlobally false), a quick local fit first (plain
  // Levenberg-Marquardt and Gauss-Newton steps, in a fraction of the passes; the usual one where
  // it gives up): ToLastDigits ends at the same answers as Solve's to the rounding of the last
  // digits; ToRssRounding ends once no step is predicted to lower the RSS beyond rounding, the
  // same RSS to rounding and the parameters to about six digits where the RSS is flat. Either way
  // the statistics come from the QR of a well-conditioned Jacobian, the same to rounding. Off, each
  // summary is Solve's bit for bit.
  enum class Quick { Off, ToLastDigits, ToRssRounding };
  Quick QuickFromGivenStarts = Quick::Off;
  // The executor; empty: ThreadsRunner(FitOptions::Threads).
  RunTasks Run;
  // Called from the thread that ran it after each fit, with its index and its summary, which it
  // may take (the batch then returns what it leaves); may be called from several threads at
  // once. Memory is best freed on the thread that took it: a summary taken here is.
  std::function<void(int index, FitSummary& summary)> Finished;
};

// Fits every problem as Solve(problem, options) would, the ones of one formula text through one
// compiled model, in parallel, and returns their summaries in the problems' order. In the batch,
// options.Progress is not called; options.StopRequested (if set, it must be safe to call from
// any thread) is polled before each fit starts: once it says true, the fits not started yet are
// skipped (kBatchStopped) and those running end as usual. Threads decides the threads of the
// default executor and, where there are fewer problems than threads, the threads each global
// search uses; no result depends on it. Never throws but for memory.
std::vector<FitSummary> SolveMany(std::span<const FitProblem> problems, const FitOptions& options,
                                  const ManyFitOptions& many = {});

}  // namespace orvelle::refine
