/*
 * Maps a bounded parameter to an unbounded coordinate and back, so that a solver can move freely
 * while the value stays within its bounds. Two finite bounds use a sine, one bound a
 * hyperbola-like rise from it, and none the identity. Slope is the derivative of ToValue for the
 * chain rule.
 */
#include "refine/model/BoundTransform.h"

#include <algorithm>
#include <cmath>

namespace orvelle::refine {
namespace {

// sqrt(u^2 + 1) - 1 without the cancellation for small u or an overflow for large.
double RiseOf(double u) {
  const double a = std::fabs(u);
  // At u = 1e-9 the plain formula would round to 0, while this gives 5e-19; the inner quotient
  // stays below 1, so u is never squared.
  return a * (a / (std::hypot(u, 1.0) + 1));
}

// The inverse of RiseOf for t >= 0.
double RunOf(double t) { return std::sqrt(t * (t + 2)); }

}  // namespace

// Not std::clamp: bounds that leave no room must not be undefined behaviour.
double BoundTransform::Clamp(double v) const { return std::max(Lower, std::min(v, Upper)); }

double BoundTransform::ToValue(double u) const {
  const bool low = Lower > -kInfinity, high = Upper < kInfinity;
  // With bounds 2 and 6, u = 0 gives the middle, 4, and u = pi/2 gives 6.
  if (low && high) return Clamp(Lower + (Upper - Lower) * (std::sin(u) + 1) / 2);
  if (low) return Clamp(Lower + RiseOf(u));
  if (high) return Clamp(Upper - RiseOf(u));
  return u;
}

double BoundTransform::ToCoordinate(double v) const {
  const bool low = Lower > -kInfinity, high = Upper < kInfinity;
  v = Clamp(v);
  if (low && high) {
    // The inner clamp keeps rounding from pushing the argument outside asin's domain; equal bounds
    // would divide by 0 and take coordinate 0 instead.
    return Upper > Lower ? std::asin(std::clamp(2 * (v - Lower) / (Upper - Lower) - 1, -1.0, 1.0))
                         : 0.0;
  }
  if (low) return RunOf(v - Lower);
  if (high) return RunOf(Upper - v);
  return v;
}

double BoundTransform::Slope(double u) const {
  const bool low = Lower > -kInfinity, high = Upper < kInfinity;
  if (low && high) return (Upper - Lower) / 2 * std::cos(u);
  if (low) return u / std::hypot(u, 1.0);
  if (high) return -u / std::hypot(u, 1.0);
  return 1;
}

// Gives a start coordinate off the bounds, where Slope is 0 and a gradient-based step could not
// move the parameter. With bounds 0 and 10, a start of 0 becomes 0.1.
double BoundTransform::Inside(double v) const {
  constexpr double kShare = 0.01;
  const bool low = Lower > -kInfinity, high = Upper < kInfinity;
  v = Clamp(v);
  if (low && high) {
    const double step = kShare * (Upper - Lower);
    return ToCoordinate(std::clamp(v, Lower + step, Upper - step));
  }
  // With one bound only a start on or beyond it moves, by 1% of the bound's size but at least
  // 0.01: from 500 to 505, from 0 to 0.01.
  if (low && v == Lower) return ToCoordinate(Lower + kShare * std::max(1.0, std::fabs(Lower)));
  if (high && v == Upper) return ToCoordinate(Upper - kShare * std::max(1.0, std::fabs(Upper)));
  return ToCoordinate(v);
}

}  // namespace orvelle::refine
