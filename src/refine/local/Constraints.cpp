/*
 * Carries a fit with fixed or bounded parameters into free coordinates and brings its result back.
 * MapOf builds the map between the two from the clamped starts, and LimitsOf records what was
 * limited; when nothing is, they give no map and an empty list. BoundsProblem is the check of the
 * bounds' order, which the other functions do not repeat. After the fit, FinishConstrained turns
 * coordinates into parameter values, tries to put those near a bound exactly on it and computes
 * the statistics in untransformed values.
 */
#include "refine/local/Constraints.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "refine/stats/FitStatistics.h"

namespace orvelle::refine {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// A coordinate whose slope dv/du is below this share of its largest lies next to a bound: the
// transformation flattens there, so the solver creeps towards the bound without reaching it.
constexpr double kNearBound = 1e-2;

BoundTransform BoundsOf(const ParameterSpec& parameter) {
  BoundTransform bounds;
  if (parameter.Lower) bounds.Lower = *parameter.Lower;
  if (parameter.Upper) bounds.Upper = *parameter.Upper;
  return bounds;
}

bool Limited(const ParameterSpec& p) { return p.Fixed || p.Lower || p.Upper; }

// The bound v lies next to at coordinate u, if any.
BoundSide NearBound(const BoundTransform& bounds, double u) {
  if (!bounds.Bounded()) return BoundSide::None;
  // Between two bounds the largest slope is half their distance, otherwise it is taken as 1. For
  // bounds 0 and 10 it is 5, so a slope of 0.05 or more counts as away from both.
  const bool two = bounds.Lower > -BoundTransform::kInfinity && bounds.Upper < bounds.kInfinity;
  const double largest = two ? (bounds.Upper - bounds.Lower) / 2 : 1;
  if (std::fabs(bounds.Slope(u)) >= kNearBound * largest) return BoundSide::None;
  const double v = bounds.ToValue(u);
  if (!two) return bounds.Lower > -BoundTransform::kInfinity ? BoundSide::Lower : BoundSide::Upper;
  return v - bounds.Lower <= bounds.Upper - v ? BoundSide::Lower : BoundSide::Upper;
}

// The statistics of the free parameters, spread over all of them: a fixed one with no error.
FitStatistics Spread(const FitStatistics& free, const std::vector<int>& indices, int count) {
  FitStatistics s = free;
  if (free.Errors.empty()) return s;
  // With count 3 and indices {0, 2}, the free covariance at [0][1] lands at [0][2], while row and
  // column 1 keep covariance 0 and correlation NaN. All are marked fixed first, and the free ones
  // are then overwritten.
  s.Errors.assign(count, ParameterError{});
  s.Covariance.assign(count, std::vector<double>(count, 0));
  s.Correlation.assign(count, std::vector<double>(count, kNaN));
  for (int k = 0; k < count; ++k) s.Errors[k].Fixed = true;
  for (std::size_t i = 0; i < indices.size(); ++i) {
    s.Errors[indices[i]] = free.Errors[i];
    for (std::size_t j = 0; j < indices.size(); ++j) {
      s.Covariance[indices[i]][indices[j]] = free.Covariance[i][j];
      s.Correlation[indices[i]][indices[j]] = free.Correlation[i][j];
    }
  }
  return s;
}

}  // namespace

std::optional<std::string> BoundsProblem(std::span<const ParameterSpec> parameters) {
  for (const ParameterSpec& p : parameters) {
    if (p.Fixed) continue;
    const double low = p.Lower.value_or(-BoundTransform::kInfinity);
    const double high = p.Upper.value_or(BoundTransform::kInfinity);
    // The negated comparison also refuses NaN and equal bounds; a parameter meant to have a single
    // value has to be marked Fixed, which skips this test.
    if (!(low < high) || low == BoundTransform::kInfinity || high == -BoundTransform::kInfinity) {
      return "the lower bound of " + p.Name + " is not below its upper bound";
    }
  }
  return std::nullopt;
}

std::vector<double> StartsInside(std::span<const ParameterSpec> parameters) {
  std::vector<double> start;
  for (const ParameterSpec& p : parameters) {
    // A fixed parameter keeps its start even outside its bounds, since they play no part for it.
    start.push_back(p.Fixed ? p.Start : BoundsOf(p).Clamp(p.Start));
  }
  return start;
}

std::vector<ParameterLimit> LimitsOf(std::span<const ParameterSpec> parameters) {
  std::vector<ParameterLimit> limits;
  bool any = false;
  for (const ParameterSpec& p : parameters) {
    any = any || Limited(p);
    ParameterLimit limit{p.Fixed, p.Lower, p.Upper};
    // Compares the start as given, before StartsInside clamps it; a start exactly on a bound has
    // not moved.
    if (!p.Fixed && p.Lower && p.Start < *p.Lower) limit.StartMoved = BoundSide::Lower;
    if (!p.Fixed && p.Upper && p.Start > *p.Upper) limit.StartMoved = BoundSide::Upper;
    limits.push_back(limit);
  }
  if (!any) limits.clear();
  return limits;
}

std::optional<ParameterMap> MapOf(std::span<const ParameterSpec> parameters) {
  bool any = false;
  std::vector<int> free;
  std::vector<BoundTransform> bounds;
  for (std::size_t k = 0; k < parameters.size(); ++k) {
    any = any || Limited(parameters[k]);
    if (parameters[k].Fixed) continue;
    // free and bounds grow together: entry j of each describes coordinate j of the map, whereas k
    // counts all parameters.
    free.push_back(static_cast<int>(k));
    bounds.push_back(BoundsOf(parameters[k]));
  }
  if (!any) return std::nullopt;
  return ParameterMap(StartsInside(parameters), std::move(free), std::move(bounds));
}

// On entry the result's parameters are coordinates of map; on return they are values of all
// parameters, fixed ones included.
void FinishConstrained(Refinement& refinement, const ParameterMap& map,
                       const std::vector<ParameterLimit>& limits, std::span<const double> start,
                       const ResidualModel& plain, const RefineOptions& local,
                       bool absoluteSigma) {
  RefineResult& result = refinement.Result;
  refinement.Limits = limits;
  // The presence of statistics serves as the request for them; the old ones are dropped and
  // computed again at the final parameters.
  const bool statistics = refinement.Statistics.has_value();
  refinement.Statistics.reset();
  if (!result.Improved || static_cast<int>(result.Parameters.size()) != map.FreeCount()) {
    result.Parameters.assign(start.begin(), start.end());
  } else {
    // held, u, full, rss and freeOf describe the current best together, so an accepted candidate
    // has to replace them all.
    ParameterMap held = map;
    std::vector<double> u = result.Parameters;
    std::vector<double> full = map.ToFull(u);
    ResidualModel model = plain;
    double rss = ModelRss(model, full);
    std::vector<int> freeOf;  // by coordinate of held: the parameter's index
    for (int k : map.FreeIndices()) freeOf.push_back(k);
    RefineOptions polish = local;
    polish.Progress = nullptr;
    polish.RssTolerance = kRoundingRss;
    // j advances only past a coordinate that stays free. If freeOf is {0, 2, 5} and j = 1 is put
    // on its bound, freeOf becomes {0, 5} and the same j now stands for parameter 5.
    for (int j = 0; j < held.FreeCount();) {
      const BoundSide side = NearBound(held.BoundsOf(j), u[j]);
      if (side == BoundSide::None) {
        ++j;
        continue;
      }
      const BoundTransform& bounds = held.BoundsOf(j);
      const ParameterMap onBound =
          held.Holding(j, side == BoundSide::Lower ? bounds.Lower : bounds.Upper);
      std::vector<double> v = onBound.ToCoordinates(full);
      ResidualModel fitted = plain;
      fitted.Constrain(onBound);
      // Holding one parameter shifts the best values of the others, so they are fitted again from
      // the current best; when none is left free, the candidate is evaluated as it is.
      if (onBound.FreeCount() > 0) {
        const RefineResult fit = RefineLeastSquares(fitted, v, polish);
        result.Iterations += fit.Iterations;
        result.Evaluations += fit.Evaluations;
        v = fit.Parameters;
      }
      const std::vector<double> candidate = onBound.ToFull(v);
      const double candidateRss = ModelRss(model, candidate);
      // The bound wins a tie within rounding, because the transformed fit can only creep towards
      // it. A clearly higher RSS, or NaN, leaves the parameter free.
      if (candidateRss <= rss * (1 + kRoundingRss)) {
        refinement.Limits[freeOf[j]].AtBound = side;
        freeOf.erase(freeOf.begin() + j);
        held = onBound;
        u = std::move(v);
        full = candidate;
        rss = candidateRss;
      } else {
        ++j;
      }
    }
    result.Parameters = std::move(full);
    result.Rss = rss;
  }
  // A value on its bound is at it, however it got there (a start that stood, say).
  for (std::size_t j = 0; j < map.FreeIndices().size(); ++j) {
    const int k = map.FreeIndices()[j];
    const BoundTransform& bounds = map.BoundsOf(static_cast<int>(j));
    ParameterLimit& limit = refinement.Limits[k];
    if (result.Parameters[k] == bounds.Lower) limit.AtBound = BoundSide::Lower;
    if (result.Parameters[k] == bounds.Upper) limit.AtBound = BoundSide::Upper;
  }
  if (!statistics) return;
  // At the full parameters, over every free one in its own terms (none transformed).
  ResidualModel free = plain;
  // Uses map rather than held, so parameters placed on a bound above still count as free here and
  // get their own entries in the statistics.
  free.Constrain(map.Unbounded());
  std::vector<std::string> names;
  for (int k : map.FreeIndices()) names.push_back(refinement.Names[k]);
  const FitStatistics s =
      ComputeStatistics(free, names, map.Unbounded().ToCoordinates(result.Parameters), {},
                        absoluteSigma);
  refinement.Statistics = Spread(s, map.FreeIndices(), map.FullCount());
}

}  // namespace orvelle::refine
