/*
 * Evaluates the formula language's functions and its power in double, with slopes on request, and
 * reports where there is no usable value. Unchecked holds the formulas and tests only the domain;
 * its callers add the test that the value is finite. The scalar entry points call it directly,
 * while the column ones go through a table of loops, one per function, so both share the same
 * formulas. Slopes are not tested here: an accepted point may carry an infinite one.
 */
#include "refine/model/PreciseFunctions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace orvelle::refine {
namespace {

// The language defines sine and cosine as 0 from this magnitude on.
constexpr double kTrigLimit = 9223372036854775808.0;  // 2^63

// Tg, Ctg, Sec and Cosec divide by these results, so from the limit on their divisor is 0 and they
// refuse the point.
double Sin(double x) { return std::fabs(x) >= kTrigLimit ? 0.0 : std::sin(x); }
double Cos(double x) { return std::fabs(x) >= kTrigLimit ? 0.0 : std::cos(x); }

// The value of the function and, when WithSlope, its slope; false for the language's faults.
// One body for both, so that the value never depends on whether a slope was asked for.
template <bool WithSlope>
[[gnu::always_inline]] inline bool Unchecked(formula::Function function, double x, double& value,
                                             double& slope) {
  switch (function) {
    case formula::Function::Sqr:
      value = x * x;
      if constexpr (WithSlope) slope = 2 * x;
      return true;
    case formula::Function::Sqrt:
      if (x < 0) return false;
      value = std::sqrt(x);
      // At x = 0 this is infinite although the value 0 is accepted, so whoever multiplies by it
      // must guard against 0 * inf.
      if constexpr (WithSlope) slope = 0.5 / value;
      return true;
    case formula::Function::Sin:
      value = Sin(x);
      if constexpr (WithSlope) slope = Cos(x);
      return true;
    case formula::Function::Cos:
      value = Cos(x);
      if constexpr (WithSlope) slope = -Sin(x);
      return true;
    case formula::Function::Tg: {
      const double c = Cos(x);
      if (c == 0) return false;
      value = Sin(x) / c;
      if constexpr (WithSlope) slope = 1 / (c * c);
      return true;
    }
    case formula::Function::Ctg: {
      const double s = Sin(x);
      if (s == 0) return false;
      value = Cos(x) / s;
      if constexpr (WithSlope) slope = -1 / (s * s);
      return true;
    }
    case formula::Function::Abs:
      value = std::fabs(x);
      // The kink at 0 takes the right-hand slope, matching Sgn, which is 1 at 0.
      if constexpr (WithSlope) slope = x >= 0 ? 1.0 : -1.0;
      return true;
    case formula::Function::Exp:
      value = std::exp(x);
      if constexpr (WithSlope) slope = value;
      return true;
    case formula::Function::Ln:
      if (x <= 0) return false;
      value = std::log(x);
      if constexpr (WithSlope) slope = 1 / x;
      return true;
    case formula::Function::Lg:
      if (x <= 0) return false;
      value = std::log10(x);
      if constexpr (WithSlope) slope = 1 / (x * std::numbers::ln10);
      return true;
    case formula::Function::Arctg:
      value = std::atan(x);
      if constexpr (WithSlope) slope = 1 / (1 + x * x);
      return true;
    case formula::Function::Frac:
      // Truncation is toward zero, so the fraction keeps the sign of x: -2.25 gives -0.25. The
      // slope ignores the jumps at whole numbers.
      value = x - std::trunc(x);
      if constexpr (WithSlope) slope = 1;
      return true;
    case formula::Function::Int:
      value = std::trunc(x);
      if constexpr (WithSlope) slope = 0;
      return true;
    case formula::Function::Sgn:
      value = x >= 0 ? 1.0 : -1.0;
      if constexpr (WithSlope) slope = 0;
      return true;
    case formula::Function::Kub:
      value = (x * x) * x;
      if constexpr (WithSlope) slope = 3 * x * x;
      return true;
    case formula::Function::Arcctg:
      // This form is continuous through 0 and stays between 0 and pi: x = -1 gives 3 pi / 4, where
      // atan(1 / x) would give -pi / 4.
      value = std::numbers::pi / 2 - std::atan(x);
      if constexpr (WithSlope) slope = -1 / (1 + x * x);
      return true;
    case formula::Function::Sec: {
      const double c = Cos(x);
      if (c == 0) return false;
      value = 1 / c;
      if constexpr (WithSlope) slope = Sin(x) / (c * c);
      return true;
    }
    case formula::Function::Cosec: {
      const double s = Sin(x);
      if (s == 0) return false;
      value = 1 / s;
      if constexpr (WithSlope) slope = -Cos(x) / (s * s);
      return true;
    }
    case formula::Function::Sh:
      value = std::sinh(x);
      if constexpr (WithSlope) slope = std::cosh(x);
      return true;
    case formula::Function::Ch:
      value = std::cosh(x);
      if constexpr (WithSlope) slope = std::sinh(x);
      return true;
    case formula::Function::Th:
      value = std::tanh(x);
      if constexpr (WithSlope) {
        const double c = std::cosh(x);
        // For large |x| cosh overflows to infinity and the slope becomes 0, its proper limit, so
        // no range test is needed.
        slope = 1 / (c * c);
      }
      return true;
    case formula::Function::Cth:
      if (x == 0) return false;
      value = 1 / std::tanh(x);
      if constexpr (WithSlope) {
        const double s = std::sinh(x);
        slope = -1 / (s * s);
      }
      return true;
    case formula::Function::Arsh:
      value = std::asinh(x);
      if constexpr (WithSlope) slope = 1 / std::sqrt(x * x + 1);
      return true;
    case formula::Function::Arch:
      if (x < 1) return false;
      value = std::acosh(x);
      // The factored form keeps its digits near x = 1, where x * x - 1 would cancel. At x = 1
      // itself the slope is infinite and the value 0.
      if constexpr (WithSlope) slope = 1 / std::sqrt((x - 1) * (x + 1));
      return true;
    case formula::Function::Arth:
      if (std::fabs(x) >= 1) return false;
      value = std::atanh(x);
      if constexpr (WithSlope) slope = 1 / ((1 - x) * (1 + x));
      return true;
    default:
      // An unknown code is refused like a domain fault. On a refusal value and slope are left
      // unwritten.
      return false;
  }
}

// PreciseFunction (WithSlope) or PreciseFunctionValue of F over a column, the function fixed at
// compile time so that the loop carries no dispatch.
// Faults are rare: the loop only notes whether there are any (so that it vectorises where the
// function allows), and only then are the points found again.
template <bool WithSlope, formula::Function F>
void ColumnOf(const double* __restrict x, double* __restrict value, double* __restrict slope,
              std::uint8_t* __restrict fault, std::size_t m) {
  // A refused point leaves value[i] as it was, so bits may pick up an old number there. That can
  // at most trigger the second loop, which decides afresh from its own locals.
  unsigned refused = 0;
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < m; ++i) {
    double s = 0;
    refused |= !Unchecked<WithSlope>(F, x[i], value[i], s);
    bits |= NotFiniteBit(value[i]);
    if constexpr (WithSlope) slope[i] = s;
  }
  const bool any = refused != 0 || AnyNotFinite(bits);
  for (std::size_t i = 0; i < m && any; ++i) {
    double v = 0, s = 0;
    // The mark is added with |= because fault may already hold marks from earlier instructions at
    // the same points, which must survive.
    fault[i] |= !(Unchecked<WithSlope>(F, x[i], v, s) && std::isfinite(v));
  }
}

using ColumnRoutine = void (*)(const double*, double*, double*, std::uint8_t*, std::size_t);

// ColumnOf by function code, from 1 (Sqr) to 25 (Arth).
template <bool WithSlope, std::size_t... Code>
constexpr std::array<ColumnRoutine, sizeof...(Code)> ColumnTable(std::index_sequence<Code...>) {
  // Code counts from 0 and function codes from 1, so entry 0 is Sqr and the lookup subtracts 1.
  return {&ColumnOf<WithSlope, static_cast<formula::Function>(Code + 1)>...};
}
constexpr std::size_t kFunctionCount = formula::CodeOf(formula::Function::Arth);

template <bool WithSlope>
void Column(formula::Function function, const double* x, double* value, double* slope,
            std::uint8_t* fault, std::size_t m) {
  static constexpr auto table = ColumnTable<WithSlope>(std::make_index_sequence<kFunctionCount>());
  const std::size_t code = formula::CodeOf(function);
  // A code outside the table would index past its ends; instead all m points are marked as faults
  // and the output columns stay untouched.
  if (code < 1 || code > kFunctionCount) {
    std::fill_n(fault, m, std::uint8_t{1});
    return;
  }
  table[code - 1](x, value, slope, fault, m);
}

}  // namespace

bool PreciseFunction(formula::Function function, double x, ValueSlope& result) {
  // Only the value decides the outcome: Sqrt at 0 returns true with an infinite slope.
  return Unchecked<true>(function, x, result.value, result.slope) && std::isfinite(result.value);
}

bool PreciseFunctionValue(formula::Function function, double x, double& value) {
  // It can stay uninitialised, since the body without slopes never touches it.
  double unused;
  return Unchecked<false>(function, x, value, unused) && std::isfinite(value);
}

void PreciseFunctionColumn(formula::Function function, const double* x, double* value,
                           double* slope, std::uint8_t* fault, std::size_t m) {
  Column<true>(function, x, value, slope, fault, m);
}

void PreciseFunctionValueColumn(formula::Function function, const double* x, double* value,
                                std::uint8_t* fault, std::size_t m) {
  // The null slope column is never dereferenced, because only the WithSlope loop writes to it.
  Column<false>(function, x, value, nullptr, fault, m);
}

bool PrecisePowerValue(double base, double exponent, double& value) {
  // A zero base is refused whatever the exponent, even for 0 ^ 2.
  if (base == 0) return false;
  const double power = std::pow(std::fabs(base), exponent);
  // The power is taken of |base| and the base's sign put back, so a negative base works with
  // fractional exponents too: (-8) ^ (1/3) gives about -2, and (-2) ^ 2 gives -4.
  value = base > 0 ? power : -power;
  return std::isfinite(value);
}

bool PrecisePower(double base, double exponent, double& value, double& slopeBase,
                  double& slopeExponent) {
  // This test has to come before the slopes, which divide by |base| and take its logarithm.
  if (base == 0) return false;
  const bool finite = PrecisePowerValue(base, exponent, value);
  // |value| is the power itself: negating is exact.
  const double magnitude = std::fabs(base);
  // The slope in the base is exponent * |base| ^ (exponent - 1) for either sign of base, obtained
  // from the value without a second pow. For base -2 and exponent 2 the value is -4, this slope 2
  // * 4 / 2 = 4, and the slope in the exponent -4 ln 2, about -2.77.
  slopeBase = exponent * std::fabs(value) / magnitude;
  slopeExponent = value * std::log(magnitude);
  return finite;
}

}  // namespace orvelle::refine
