/*
 * Wraps the refinement's routines so that a test can call one with a formula or a PreciseModel:
 * most wrappers build a ResidualModel for the single call and pass it to the routine of the same
 * name in the enclosing namespace.
 */
#include "ModelConveniences.h"

#include <array>

#include "refine/global/GlobalStart.h"
#include "refine/model/ResidualModel.h"

namespace orvelle::refine::testing {

ResidualModel ModelOver(std::string_view formula, std::vector<double> x, std::vector<double> y) {
  return ResidualModel(PreciseModel(formula), {x, y});
}

RefineResult RefineLeastSquares(const PreciseModel& model, Observations data,
                                std::span<const double> start, const RefineOptions& options) {
  ResidualModel residuals(model, data);
  // The qualified name picks the enclosing namespace's routine, which takes the residual model.
  return refine::RefineLeastSquares(residuals, start, options);
}

FitStatistics ComputeStatistics(const PreciseModel& model, Observations data,
                                std::span<const double> p) {
  ResidualModel residuals(model, data);
  return refine::ComputeStatistics(residuals, model.ParameterNames(), p);
}

std::optional<double> ConfidenceHalfWidth(PreciseModel& model, const FitStatistics& statistics,
                                          std::span<const double> p, double x) {
  const int m = statistics.Parameters;
  // Sized for the largest parameter count; only the first m entries are used.
  std::array<double, kMaxParameters> g{};
  double value;
  // Statistics without errors end the call before the model is evaluated.
  if (!statistics.NoErrors.empty() ||
      !model.ValueAndGradient(x, p, value, std::span<double>(g.data(), m))) {
    return std::nullopt;
  }
  return refine::ConfidenceHalfWidth(statistics, std::span<const double>(g.data(), m));
}

GlobalResult GlobalStart(std::string_view formula, Observations data, std::span<const double> start,
                         const GlobalOptions& options, const RefineOptions& local) {
  // The formula goes in twice, compiled and as text.
  return refine::GlobalStart(ResidualModel(PreciseModel(formula), data), formula, start, options,
                             local);
}

}  // namespace orvelle::refine::testing
