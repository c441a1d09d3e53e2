/*
 * Scores a parameter vector by its residual sum of squares, mapping faults, NaN and overflow (a
 * residual of 1e200, squared) to infinity.
 */
#include "refine/model/LeastSquaresModel.h"

#include <cmath>
#include <limits>
#include <vector>

namespace orvelle::refine {

double ModelRss(LeastSquaresModel& model, std::span<const double> p) {
  constexpr double kFault = std::numeric_limits<double>::infinity();
  std::vector<double> r(model.PointCount());
  if (!model.Residuals(p, r, {})) return kFault;
  const double rss = SumOfSquares(r);
  return std::isfinite(rss) ? rss : kFault;
}

}  // namespace orvelle::refine
