#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "refine/local/LeastSquares.h"
#include "refine/model/ResidualModel.h"

namespace orvelle::refine {

// Makes an independent model of the same problem, one per worker thread, over every stride-th
// point (stride 1: all of them). The sampling ranks its samples on a thinned copy of large data.
using ModelFactory = std::function<std::unique_ptr<ResidualModel>(int stride)>;

struct LocalFitResult {
  std::vector<double> Parameters;  // where the fit ended, or the start when it failed at once
  double Rss = 0;                  // of Parameters; infinite when the model faults there
  bool Converged = false;
};

// A local least-squares fit (Levenberg-Marquardt) of model from start. It polls stop and ends
// early with its best parameters when stop is set. Called from several threads at once, each
// with its own model, so it keeps no shared state.
using LocalFit = std::function<LocalFitResult(
    ResidualModel& model, std::span<const double> start, const std::atomic<bool>& stop)>;

// The factory of copies of prototype (thinned when asked for a stride).
ModelFactory CopiesOf(const ResidualModel& prototype);

// The global search's local fit: the refinement's Levenberg-Marquardt (RefineLeastSquares with
// options, whose StopRequested and Progress are replaced by the search's stop), accepting an end
// point whose RSS exceeds the start's by rounding (kRoundingRss) alone. Converged means the
// refinement's status "converged".
LocalFit RefinementLocalFit(RefineOptions options = {});

}  // namespace orvelle::refine
