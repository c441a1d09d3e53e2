#include "refine/local/FiniteStart.h"

#include <algorithm>
#include <cmath>

namespace orvelle::refine {

std::vector<double> FiniteStart(ResidualModel& model, std::span<const double> start) {
  std::vector<double> p(start.begin(), start.end());
  if (static_cast<int>(p.size()) != model.ParameterCount() || std::isfinite(ModelRss(model, p))) {
    return p;
  }
  // Small steps first: the start is the user's or the search's, and should stay recognisable.
  for (const double step : {1e-9, 1e-6, 1e-3, 1e-1}) {
    for (std::size_t k = 0; k < p.size(); ++k) {
      for (const double sign : {1.0, -1.0}) {
        std::vector<double> moved = p;
        moved[k] += sign * step * std::max(std::fabs(p[k]), 1.0);
        if (std::isfinite(ModelRss(model, moved))) return moved;
      }
    }
  }
  return p;
}

}  // namespace orvelle::refine
