#pragma once

#include <limits>

namespace orvelle::refine {

// The bounds of one parameter and the smooth map between its value v and the unconstrained
// coordinate u the solvers work in, as MINUIT and lmfit use it:
//   two bounds:  v = low + (high - low) (sin u + 1) / 2
//   low alone:   v = low - 1 + sqrt(u^2 + 1)
//   high alone:  v = high + 1 - sqrt(u^2 + 1)
//   none:        v = u
// Every u gives a v inside the bounds (clamped against rounding), so no iterate of a solver in u
// can leave them. The slope dv/du is 0 on a bound: a start there is nudged inside (Inside).
struct BoundTransform {
  double Lower = -std::numeric_limits<double>::infinity();
  double Upper = std::numeric_limits<double>::infinity();

  bool Bounded() const { return Lower > -kInfinity || Upper < kInfinity; }
  double ToValue(double u) const;
  // The coordinate of v, clamped into the bounds first.
  double ToCoordinate(double v) const;
  // dv/du at u.
  double Slope(double u) const;
  // v clamped into the bounds.
  double Clamp(double v) const;
  // The coordinate of v, or where v lies on a bound (the slope 0 there would hold it), of a
  // point a little inside it: a hundredth of the interval, or of max(1, |bound|) with one bound.
  double Inside(double v) const;

  static constexpr double kInfinity = std::numeric_limits<double>::infinity();
};

}  // namespace orvelle::refine
