/*
 * Computes the operators and standard functions of the language in long double and rounds the
 * results to Real6. ApplyOperator and ApplyFunction are the rounding entry points, while
 * SignedPower returns its value unrounded. Arguments outside a function's domain raise a fault
 * before the library is called, and results too large are left for the rounding to report. No
 * state is kept, so equal arguments give equal results.
 */
#include "formula/Functions.h"

#include <cmath>

#include "common/FloatFault.h"
#include "common/Real6.h"

namespace orvelle::formula {
namespace {

constexpr long double kHalfPi = 1.570796326794896619231321691639751442L;
// Beyond this magnitude the processor's sine and cosine give up; the language defines them as 0.
constexpr long double kTrigLimit = 9223372036854775808.0L;  // 2^63

long double Divide(long double left, long double right) {
  // Tested before dividing, because the hardware could return a NaN or an infinity instead: 0/0 is
  // an invalid operation, 1/0 a division by zero.
  if (right == 0) RaiseFault(left == 0 ? FaultKind::InvalidOperation : FaultKind::DivisionByZero);
  return left / right;
}

long double Ln(long double x) {
  if (x < 0) RaiseFault(FaultKind::InvalidOperation);
  // The logarithm of zero counts as a division by zero, that of a negative number as an invalid
  // operation. Callers such as LG and the power rely on this distinction.
  if (x == 0) RaiseFault(FaultKind::DivisionByZero);
  return std::log(x);
}

long double Sqrt(long double x) {
  if (x < 0) RaiseFault(FaultKind::InvalidOperation);
  return std::sqrt(x);
}

// From the limit on, sine and cosine are both 0, so TG and CTG divide 0 by 0 and raise an invalid
// operation, while SEC and COSEC divide 1 by 0.
long double Sin(long double x) { return std::fabs(x) >= kTrigLimit ? 0.0L : std::sin(x); }
long double Cos(long double x) { return std::fabs(x) >= kTrigLimit ? 0.0L : std::cos(x); }

// e^x overflows to an infinity in extended precision, which the rounding to Real6 reports.
long double Sh(long double x) { return (std::exp(x) - std::exp(-x)) * 0.5L; }
long double Ch(long double x) { return (std::exp(x) + std::exp(-x)) * 0.5L; }

// ln(x + sqrt(x*x + 1)) cancels for large negative x (ARSH(-1e10) would be ln 0); the function
// is odd, so negative arguments take the mirrored value.
long double Arsh(long double x) {
  const long double magnitude = std::fabs(x);
  // The argument of Ln is at least 1, so no fault arises here; x = 0 gives ln 1 = 0.
  const long double value = Ln(magnitude + std::sqrt(magnitude * magnitude + 1.0L));
  return x < 0 ? -value : value;
}

long double Unrounded(Function function, long double x) {
  switch (function) {
    case Function::Sqr:
      return x * x;
    case Function::Sqrt:
      return Sqrt(x);
    case Function::Sin:
      return Sin(x);
    case Function::Cos:
      return Cos(x);
    case Function::Tg:
      return Divide(Sin(x), Cos(x));
    case Function::Ctg:
      return Divide(Cos(x), Sin(x));
    case Function::Abs:
      return std::fabs(x);
    case Function::Exp:
      return std::exp(x);
    case Function::Ln:
      return Ln(x);
    case Function::Lg:
      return Ln(x) / std::log(10.0L);
    case Function::Arctg:
      return std::atan(x);
    case Function::Frac:
      // Truncation is toward zero, so the fraction keeps the sign: -2.75 splits into -2 and -0.75.
      return x - std::trunc(x);
    case Function::Int:
      return std::trunc(x);
    case Function::Sgn:
      // Zero counts as positive, so the result is never 0.
      return x >= 0 ? 1.0L : -1.0L;
    case Function::Kub:
      return (x * x) * x;
    case Function::Arcctg:
      // Runs from pi down to 0 without a jump at zero: -1 gives 3/4 pi, not -1/4 pi.
      return kHalfPi - std::atan(x);
    case Function::Sec:
      return Divide(1.0L, Cos(x));
    case Function::Cosec:
      return Divide(1.0L, Sin(x));
    case Function::Sh:
      return Sh(x);
    case Function::Ch:
      return Ch(x);
    case Function::Th:
      // Both halves are rounded first, so TH(x) equals SH(x)/CH(x) written out in a formula. A
      // half too large for Real6 is reported by its own rounding, before the division.
      return Divide(RoundToReal6(Sh(x)), RoundToReal6(Ch(x)));
    case Function::Cth:
      return Divide(RoundToReal6(Ch(x)), RoundToReal6(Sh(x)));
    case Function::Arsh:
      return Arsh(x);
    case Function::Arch:
      // Checked first, since between -1 and 1 the root would be of a negative number. x = 1 passes
      // and gives ln 1 = 0.
      if (x < 1) RaiseFault(FaultKind::InvalidOperation);
      return Ln(x + std::sqrt(x * x - 1.0L));
    case Function::Arth:
      // The ends pass this test and fault later, both as division by zero: 1 in Divide (2/0), -1
      // in Ln (ln 0).
      if (std::fabs(x) > 1) RaiseFault(FaultKind::InvalidOperation);
      return 0.5L * Ln(Divide(1.0L + x, 1.0L - x));
    default:
      RaiseFault(FaultKind::InvalidOperation);
  }
}

}  // namespace

// The result takes the sign of the base: (-2)^2 is -exp(2 ln 2), about -4, whereas SQR(-2) is 4. A
// zero base raises the fault of Ln for every exponent.
long double SignedPower(long double base, long double exponent) {
  if (base >= 0) return std::exp(exponent * Ln(base));
  return -std::exp(exponent * Ln(-base));
}

long double ApplyOperator(Operator op, long double left, long double right) {
  switch (op) {
    case Operator::Add:
      return RoundToReal6(left + right);
    case Operator::Subtract:
      return RoundToReal6(left - right);
    case Operator::Multiply:
      return RoundToReal6(left * right);
    case Operator::Divide:
      return RoundToReal6(Divide(left, right));
    case Operator::Power:
      return RoundToReal6(SignedPower(left, right));
    default:
      RaiseFault(FaultKind::InvalidOperation);
  }
}

long double ApplyFunction(Function function, long double x) {
  return RoundToReal6(Unrounded(function, x));
}

}  // namespace orvelle::formula
