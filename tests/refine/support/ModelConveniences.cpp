#include "ModelConveniences.h"

#include <array>

#include "refine/global/GlobalStart.h"
#include "refine/model/ModelColumns.h"

namespace orvelle::refine::testing {

RefineResult RefineLeastSquares(const PreciseModel& model, Observations data,
                                std::span<const double> start, const RefineOptions& options) {
  ModelColumns columns(model, data.X);
  return refine::RefineLeastSquares(columns, data, start, options);
}

FitStatistics ComputeStatistics(const PreciseModel& model, Observations data,
                                std::span<const double> p) {
  ModelColumns columns(model, data.X);
  return refine::ComputeStatistics(columns, model.ParameterNames(), data, p);
}

std::optional<double> ConfidenceHalfWidth(PreciseModel& model, const FitStatistics& statistics,
                                          std::span<const double> p, double x) {
  const int m = statistics.Parameters;
  std::array<double, kMaxParameters> g{};
  double value;
  if (!statistics.NoErrors.empty() ||
      !model.ValueAndGradient(x, p, value, std::span<double>(g.data(), m))) {
    return std::nullopt;
  }
  return refine::ConfidenceHalfWidth(statistics, std::span<const double>(g.data(), m));
}

GlobalResult GlobalStart(std::string_view formula, Observations data, std::span<const double> start,
                         const GlobalOptions& options, const RefineOptions& local) {
  return refine::GlobalStart(PreciseModel(formula), formula, data, start, options, local);
}

}  // namespace orvelle::refine::testing
