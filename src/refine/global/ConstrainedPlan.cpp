/*
 * Rewrites a full formula's search plan for a fit with held or bounded parameters. ConstrainPlan
 * walks the free parameters and sends each bounded one's range through BoundedRange, which cuts
 * one-sided bounds in plain values, so log ranges first go through exp.
 */
#include "refine/global/ConstrainedPlan.h"

#include <algorithm>
#include <cmath>

namespace orvelle::refine {

SampleRange BoundedRange(const SampleRange& planned, const BoundTransform& bounds) {
  const bool low = bounds.Lower > -BoundTransform::kInfinity;
  const bool high = bounds.Upper < BoundTransform::kInfinity;
  SampleRange range = planned;
  range.Bounds = bounds;
  if (low && high) {
    range.Role = ParameterRole::Shift;
    range.Low = bounds.Lower;
    range.High = bounds.Upper;
    return range;
  }
  const bool logScale = planned.Role != ParameterRole::Shift;
  double from = planned.Low, to = planned.High;
  if (logScale) {
    to = std::exp(planned.High);
    from = planned.BothSigns ? -to : std::exp(planned.Low);
  }
  if (logScale && low && bounds.Lower >= 0 && bounds.Lower < to) {
    range.BothSigns = false;
    // A bound of exactly 0 leaves Low as planned, since its log would be minus infinity.
    if (bounds.Lower > 0) range.Low = std::max(planned.Low, std::log(bounds.Lower));
    return range;
  }
  // Measured before the cut, for the fallback: planned 0 to 5 with a lower bound of 8 leaves
  // nothing, so the range becomes 8 to 13.
  const double width = to > from ? to - from : 1;
  from = std::max(from, bounds.Lower);
  to = std::min(to, bounds.Upper);
  if (!(from < to)) {
    from = low ? bounds.Lower : bounds.Upper - width;
    to = low ? bounds.Lower + width : bounds.Upper;
  }
  range.Role = ParameterRole::Shift;
  range.Low = from;
  range.High = to;
  range.BothSigns = true;
  return range;
}

GlobalProblem ConstrainPlan(const GlobalProblem& full, const ParameterMap& map) {
  GlobalProblem plan;
  const std::vector<int>& free = map.FreeIndices();
  for (int j = 0; j < map.FreeCount(); ++j) {
    // k indexes the full plan, j the new one: if free is {1, 2}, j = 0 reads entry 1 but is stored
    // as 0.
    const int k = free[j];
    const BoundTransform& bounds = map.BoundsOf(j);
    const bool linear = !bounds.Bounded() &&
                        std::find(full.Linear.begin(), full.Linear.end(), k) != full.Linear.end();
    plan.Names.push_back(full.Names[k]);
    (linear ? plan.Linear : plan.Nonlinear).push_back(j);
    plan.Ranges.push_back(bounds.Bounded() ? BoundedRange(full.Ranges[k], bounds) : full.Ranges[k]);
  }
  return plan;
}

}  // namespace orvelle::refine
