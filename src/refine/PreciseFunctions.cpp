#include "refine/PreciseFunctions.h"

#include <cmath>
#include <numbers>

namespace orvelle::refine {
namespace {

// The language defines sine and cosine as 0 from this magnitude on.
constexpr double kTrigLimit = 9223372036854775808.0;  // 2^63

double Sin(double x) { return std::fabs(x) >= kTrigLimit ? 0.0 : std::sin(x); }
double Cos(double x) { return std::fabs(x) >= kTrigLimit ? 0.0 : std::cos(x); }

// The value and slope of the function, or false for the language's faults.
bool Unchecked(std::uint8_t code, double x, ValueSlope& r) {
  switch (code) {
    case 1:  // SQR
      r = {x * x, 2 * x};
      return true;
    case 2:  // SQRT
      if (x < 0) return false;
      r.value = std::sqrt(x);
      r.slope = 0.5 / r.value;
      return true;
    case 3:  // SIN
      r = {Sin(x), Cos(x)};
      return true;
    case 4:  // COS
      r = {Cos(x), -Sin(x)};
      return true;
    case 5: {  // TG
      const double c = Cos(x);
      if (c == 0) return false;
      r = {Sin(x) / c, 1 / (c * c)};
      return true;
    }
    case 6: {  // CTG
      const double s = Sin(x);
      if (s == 0) return false;
      r = {Cos(x) / s, -1 / (s * s)};
      return true;
    }
    case 7:  // ABS
      r = {std::fabs(x), x >= 0 ? 1.0 : -1.0};
      return true;
    case 8:  // EXP
      r.value = std::exp(x);
      r.slope = r.value;
      return true;
    case 9:  // LN
      if (x <= 0) return false;
      r = {std::log(x), 1 / x};
      return true;
    case 10:  // LG
      if (x <= 0) return false;
      r = {std::log10(x), 1 / (x * std::numbers::ln10)};
      return true;
    case 11:  // ARCTG
      r = {std::atan(x), 1 / (1 + x * x)};
      return true;
    case 12:  // FRAC
      r = {x - std::trunc(x), 1};
      return true;
    case 13:  // INT
      r = {std::trunc(x), 0};
      return true;
    case 14:  // SGN
      r = {x >= 0 ? 1.0 : -1.0, 0};
      return true;
    case 15:  // KUB
      r = {(x * x) * x, 3 * x * x};
      return true;
    case 16:  // ARCCTG
      r = {std::numbers::pi / 2 - std::atan(x), -1 / (1 + x * x)};
      return true;
    case 17: {  // SEC
      const double c = Cos(x);
      if (c == 0) return false;
      r = {1 / c, Sin(x) / (c * c)};
      return true;
    }
    case 18: {  // COSEC
      const double s = Sin(x);
      if (s == 0) return false;
      r = {1 / s, -Cos(x) / (s * s)};
      return true;
    }
    case 19:  // SH
      r = {std::sinh(x), std::cosh(x)};
      return true;
    case 20:  // CH
      r = {std::cosh(x), std::sinh(x)};
      return true;
    case 21: {  // TH
      const double c = std::cosh(x);
      r = {std::tanh(x), 1 / (c * c)};
      return true;
    }
    case 22: {  // CTH
      if (x == 0) return false;
      const double s = std::sinh(x);
      r = {1 / std::tanh(x), -1 / (s * s)};
      return true;
    }
    case 23:  // ARSH
      r = {std::asinh(x), 1 / std::sqrt(x * x + 1)};
      return true;
    case 24:  // ARCH
      if (x < 1) return false;
      r = {std::acosh(x), 1 / std::sqrt((x - 1) * (x + 1))};
      return true;
    case 25:  // ARTH
      if (std::fabs(x) >= 1) return false;
      r = {std::atanh(x), 1 / ((1 - x) * (1 + x))};
      return true;
    default:
      return false;
  }
}

}  // namespace

bool PreciseFunction(std::uint8_t code, double x, ValueSlope& result) {
  return Unchecked(code, x, result) && std::isfinite(result.value);
}

bool PrecisePower(double base, double exponent, double& value, double& slopeBase,
                  double& slopeExponent) {
  if (base == 0) return false;
  const double magnitude = std::fabs(base);
  const double power = std::pow(magnitude, exponent);
  value = base > 0 ? power : -power;
  slopeBase = exponent * power / magnitude;
  slopeExponent = value * std::log(magnitude);
  return std::isfinite(value);
}

}  // namespace orvelle::refine
