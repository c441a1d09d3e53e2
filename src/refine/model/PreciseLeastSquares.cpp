/*
 * Serves the residuals of a formula over data points to a global search, and runs the search's
 * local fits with the refinement's own least squares. The factory copies the data once and builds
 * each model from those shared, read-only points, so threads can work on separate models. A local
 * fit recovers the concrete model from the interface it is given and works on that model's
 * evaluator and points.
 */
#include "refine/model/PreciseLeastSquares.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

namespace orvelle::refine {

// Columns is built from the members Model and X, since the arguments are already moved from, so it
// must stay declared after both.
PreciseLeastSquares::PreciseLeastSquares(PreciseModel model, std::vector<double> x,
                                         std::vector<double> y)
    : Model(std::move(model)), X(std::move(x)), Y(std::move(y)), Columns(Model, X) {}

bool PreciseLeastSquares::Residuals(std::span<const double> p, std::span<double> r,
                                    std::span<double> jacobian) {
  const bool evaluated =
      jacobian.empty() ? Columns.Values(p, r) : Columns.ValuesAndJacobian(p, r, jacobian);
  // After a fault r holds no residuals: Y has not been subtracted.
  if (!evaluated) return false;
  for (std::size_t i = 0; i < X.size(); ++i) r[i] -= Y[i];
  return true;
}

ModelFactory PreciseModels(const PreciseModel& model, Observations data) {
  auto x = std::make_shared<const std::vector<double>>(data.X.begin(), data.X.end());
  auto y = std::make_shared<const std::vector<double>>(data.Y.begin(), data.Y.end());
  return [model, x, y](int stride) {
    std::vector<double> thinnedX, thinnedY;
    // A stride of 3 over 7 points keeps points 0, 3 and 6; zero or a negative stride counts as 1,
    // so the loop ends.
    for (std::size_t i = 0; i < x->size(); i += std::max(stride, 1)) {
      thinnedX.push_back((*x)[i]);
      thinnedY.push_back((*y)[i]);
    }
    return std::make_unique<PreciseLeastSquares>(model, std::move(thinnedX), std::move(thinnedY));
  };
}

LocalFit RefinementLocalFit(RefineOptions options) {
  options.Progress = nullptr;  // the search reports progress from its own thread
  return [options](LeastSquaresModel& model, std::span<const double> start,
                   const std::atomic<bool>& stop) {
    auto* precise = dynamic_cast<PreciseLeastSquares*>(&model);
    if (precise == nullptr) {
      throw std::invalid_argument("the refinement's local fit needs the refinement's model");
    }
    RefineOptions own = options;
    own.StopRequested = [&stop] { return stop.load(); };
    // A start from a projected fit can be a minimum to rounding already: take the digits.
    own.RssTolerance = kRoundingRss;
    RefineResult fit = RefineLeastSquares(precise->Evaluator(), precise->Data(), start, own);
    return LocalFitResult{std::move(fit.Parameters), fit.Rss,
                          fit.Status == RefineStatus::Converged};
  };
}

}  // namespace orvelle::refine
