#include "refine/global/LocalFit.h"

#include <utility>

namespace orvelle::refine {

ModelFactory CopiesOf(const ResidualModel& prototype) {
  auto shared = std::make_shared<const ResidualModel>(prototype);
  return [shared](int stride) {
    return std::make_unique<ResidualModel>(stride > 1 ? shared->Thinned(stride) : *shared);
  };
}

LocalFit RefinementLocalFit(RefineOptions options) {
  options.Progress = nullptr;  // the search reports progress from its own thread
  return [options](ResidualModel& model, std::span<const double> start,
                   const std::atomic<bool>& stop) {
    RefineOptions own = options;
    own.StopRequested = [&stop] { return stop.load(); };
    // A start from a projected fit can be a minimum to rounding already: take the digits.
    own.RssTolerance = kRoundingRss;
    RefineResult fit = RefineLeastSquares(model, start, own);
    return LocalFitResult{std::move(fit.Parameters), fit.Rss,
                          fit.Status == RefineStatus::Converged};
  };
}

}  // namespace orvelle::refine
