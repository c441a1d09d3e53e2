/*
 * Runs the global search for a refinement's start under the run's progress and stop handling, and
 * relabels a refinement that began from its result.
 */
#include "fit/GlobalStage.h"

#include <cmath>
#include <exception>

#include "refine/GlobalStart.h"

namespace orvelle::fit {

std::optional<refine::GlobalResult> SearchGlobalStart(
    const refine::PreciseModel& model, const std::string& formula, refine::Observations data,
    std::span<const double> start, const refine::RefineOptions& local, double searchRss,
    int threads, RunProgress& progress) {
  // Both callbacks share these by reference: Progress stores the latest figures, StopRequested
  // passes them on.
  double done = 0;
  double best = searchRss;
  refine::GlobalOptions options;
  options.Threads = threads;
  // Both are called on this thread, the progress first.
  options.Progress = [&](const refine::GlobalProgress& now) {
    done = now.Done;
    // A BestRss that is not finite leaves the previous best, at first searchRss, for the stop
    // check.
    if (std::isfinite(now.BestRss)) best = now.BestRss;
  };
  options.StopRequested = [&] { return progress.ShouldStopAt(done, best); };
  try {
    return refine::GlobalStart(model, formula, data, start, options, local);
  } catch (const std::exception&) {  // parameters not the run's
    return std::nullopt;
  }
}

void CountFromGlobalStart(refine::Refinement& refinement) {
  refine::RefineResult& result = refinement.Result;
  if (result.Status == refine::RefineStatus::NotImproved) {
    result.Status = refine::RefineStatus::Converged;
  }
  // Tested after the change above, so a former NotImproved counts as Improved too.
  if (result.Status != refine::RefineStatus::Failed) result.Improved = true;
}

}  // namespace orvelle::fit
