/*
 * Evaluates the formula language's functions and its power in double precision, each with its
 * derivative in closed form. PreciseFunction hands the argument to Unchecked, which refuses those
 * outside the function's domain, and then refuses results that are not finite. PrecisePower does
 * the same for a power and gives a slope for both operands.
 */
#include "refine/PreciseFunctions.h"

#include <cmath>
#include <numbers>

namespace orvelle::refine {
namespace {

// The language defines sine and cosine as 0 from this magnitude on.
constexpr double kTrigLimit = 9223372036854775808.0;  // 2^63

// The limit also catches infinite arguments, for which std::sin would give NaN.
double Sin(double x) { return std::fabs(x) >= kTrigLimit ? 0.0 : std::sin(x); }
double Cos(double x) { return std::fabs(x) >= kTrigLimit ? 0.0 : std::cos(x); }

// The value and slope of the function, or false for the language's faults.
bool Unchecked(formula::Function function, double x, ValueSlope& r) {
  switch (function) {
    case formula::Function::Sqr:
      r = {x * x, 2 * x};
      return true;
    case formula::Function::Sqrt:
      if (x < 0) return false;
      r.value = std::sqrt(x);
      r.slope = 0.5 / r.value;
      return true;
    case formula::Function::Sin:
      r = {Sin(x), Cos(x)};
      return true;
    case formula::Function::Cos:
      r = {Cos(x), -Sin(x)};
      return true;
    case formula::Function::Tg: {
      const double c = Cos(x);
      // Cos is exactly 0 from kTrigLimit on, so tangent and secant fault there.
      if (c == 0) return false;
      r = {Sin(x) / c, 1 / (c * c)};
      return true;
    }
    case formula::Function::Ctg: {
      const double s = Sin(x);
      if (s == 0) return false;
      r = {Cos(x) / s, -1 / (s * s)};
      return true;
    }
    case formula::Function::Abs:
      // At 0 the slope is taken as 1, matching Sgn, which gives 1 at 0.
      r = {std::fabs(x), x >= 0 ? 1.0 : -1.0};
      return true;
    case formula::Function::Exp:
      r.value = std::exp(x);
      r.slope = r.value;
      return true;
    case formula::Function::Ln:
      if (x <= 0) return false;
      r = {std::log(x), 1 / x};
      return true;
    case formula::Function::Lg:
      if (x <= 0) return false;
      r = {std::log10(x), 1 / (x * std::numbers::ln10)};
      return true;
    case formula::Function::Arctg:
      r = {std::atan(x), 1 / (1 + x * x)};
      return true;
    case formula::Function::Frac:
      // trunc rounds toward zero, so -2.5 splits into -0.5 here and -2 in Int.
      r = {x - std::trunc(x), 1};
      return true;
    case formula::Function::Int:
      r = {std::trunc(x), 0};
      return true;
    case formula::Function::Sgn:
      r = {x >= 0 ? 1.0 : -1.0, 0};
      return true;
    case formula::Function::Kub:
      r = {(x * x) * x, 3 * x * x};
      return true;
    case formula::Function::Arcctg:
      r = {std::numbers::pi / 2 - std::atan(x), -1 / (1 + x * x)};
      return true;
    case formula::Function::Sec: {
      const double c = Cos(x);
      if (c == 0) return false;
      r = {1 / c, Sin(x) / (c * c)};
      return true;
    }
    case formula::Function::Cosec: {
      const double s = Sin(x);
      if (s == 0) return false;
      r = {1 / s, -Cos(x) / (s * s)};
      return true;
    }
    case formula::Function::Sh:
      r = {std::sinh(x), std::cosh(x)};
      return true;
    case formula::Function::Ch:
      r = {std::cosh(x), std::sinh(x)};
      return true;
    case formula::Function::Th: {
      const double c = std::cosh(x);
      // For large x cosh overflows to infinity and the slope becomes 0, which is its limit.
      r = {std::tanh(x), 1 / (c * c)};
      return true;
    }
    case formula::Function::Cth: {
      if (x == 0) return false;
      const double s = std::sinh(x);
      r = {1 / std::tanh(x), -1 / (s * s)};
      return true;
    }
    case formula::Function::Arsh:
      r = {std::asinh(x), 1 / std::sqrt(x * x + 1)};
      return true;
    case formula::Function::Arch:
      if (x < 1) return false;
      // The product form keeps digits near 1 that x * x - 1 would lose to cancellation.
      r = {std::acosh(x), 1 / std::sqrt((x - 1) * (x + 1))};
      return true;
    case formula::Function::Arth:
      if (std::fabs(x) >= 1) return false;
      r = {std::atanh(x), 1 / ((1 - x) * (1 + x))};
      return true;
    default:
      return false;
  }
}

}  // namespace

// Only the value is tested: Exp of 710 overflows and gives false, while Sqrt of 0 gives true with
// value 0 and an infinite slope.
bool PreciseFunction(formula::Function function, double x, ValueSlope& result) {
  return Unchecked(function, x, result) && std::isfinite(result.value);
}

bool PrecisePower(double base, double exponent, double& value, double& slopeBase,
                  double& slopeExponent) {
  // The slopes below divide by the magnitude and take its logarithm, so a zero base is refused
  // before any output is written.
  if (base == 0) return false;
  const double magnitude = std::fabs(base);
  const double power = std::pow(magnitude, exponent);
  // The power is taken of the magnitude and the sign of the base is put back: -2 to the power 2
  // gives -4.
  value = base > 0 ? power : -power;
  // The two signs cancel for a negative base, so the slope uses power and not value: for -2 and 2
  // it is 2 * 4 / 2 = 4.
  slopeBase = exponent * power / magnitude;
  slopeExponent = value * std::log(magnitude);
  return std::isfinite(value);
}

}  // namespace orvelle::refine
