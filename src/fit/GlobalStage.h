#pragma once

#include <optional>
#include <span>
#include <string>

#include "fit/RunProgress.h"
#include "refine/GlobalSearch.h"
#include "refine/LeastSquares.h"
#include "refine/Refinement.h"

namespace orvelle::fit {

// The run's global search for the refinement's start: refine::GlobalStart with model, the
// formula's compiled PreciseModel, over the used points
// from start (the search's parameters, always one of the candidates), on at most threads threads
// (0: the CPUs the process may use), the refinement's options for its local fits, and the run's
// progress: progress.ShouldStopAt sees the samples or local fits done in the current phase and the
// lowest RSS so far (the search's RSS searchRss until a lower one is found), and a stop ends the
// stage with the best values so far. Nothing when the stage cannot run: the refinement's model does
// not have the run's parameters. Never throws.
std::optional<refine::GlobalResult> SearchGlobalStart(
    const refine::PreciseModel& model, const std::string& formula, refine::Observations data,
    std::span<const double> start, const refine::RefineOptions& local, double searchRss,
    int threads, RunProgress& progress);

// Makes refinement, which started from a global start that bettered the search's values, speak
// of those: its parameters replace the search's (Improved), and a refinement that could not lower
// its start any further ("not improved") has converged there, since the global search's best is
// a fit of the refinement's own solver already. Other statuses stay.
void CountFromGlobalStart(refine::Refinement& refinement);

}  // namespace orvelle::fit
