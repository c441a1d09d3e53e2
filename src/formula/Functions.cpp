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
  if (right == 0) RaiseFault(left == 0 ? FaultKind::InvalidOperation : FaultKind::DivisionByZero);
  return left / right;
}

long double Ln(long double x) {
  if (x < 0) RaiseFault(FaultKind::InvalidOperation);
  if (x == 0) RaiseFault(FaultKind::DivisionByZero);
  return std::log(x);
}

long double Sqrt(long double x) {
  if (x < 0) RaiseFault(FaultKind::InvalidOperation);
  return std::sqrt(x);
}

long double Sin(long double x) { return std::fabs(x) >= kTrigLimit ? 0.0L : std::sin(x); }
long double Cos(long double x) { return std::fabs(x) >= kTrigLimit ? 0.0L : std::cos(x); }

// e^x overflows to an infinity in extended precision, which the rounding to Real6 reports.
long double Sh(long double x) { return (std::exp(x) - std::exp(-x)) * 0.5L; }
long double Ch(long double x) { return (std::exp(x) + std::exp(-x)) * 0.5L; }

// ln(x + sqrt(x*x + 1)) cancels for large negative x (ARSH(-1e10) would be ln 0); the function
// is odd, so negative arguments take the mirrored value.
long double Arsh(long double x) {
  const long double magnitude = std::fabs(x);
  const long double value = Ln(magnitude + std::sqrt(magnitude * magnitude + 1.0L));
  return x < 0 ? -value : value;
}

long double Unrounded(std::uint8_t code, long double x) {
  switch (code) {
    case 1:  // SQR
      return x * x;
    case 2:  // SQRT
      return Sqrt(x);
    case 3:  // SIN
      return Sin(x);
    case 4:  // COS
      return Cos(x);
    case 5:  // TG
      return Divide(Sin(x), Cos(x));
    case 6:  // CTG
      return Divide(Cos(x), Sin(x));
    case 7:  // ABS
      return std::fabs(x);
    case 8:  // EXP
      return std::exp(x);
    case 9:  // LN
      return Ln(x);
    case 10:  // LG
      return Ln(x) / std::log(10.0L);
    case 11:  // ARCTG
      return std::atan(x);
    case 12:  // FRAC
      return x - std::trunc(x);
    case 13:  // INT
      return std::trunc(x);
    case 14:  // SGN
      return x >= 0 ? 1.0L : -1.0L;
    case 15:  // KUB
      return (x * x) * x;
    case 16:  // ARCCTG
      return kHalfPi - std::atan(x);
    case 17:  // SEC
      return Divide(1.0L, Cos(x));
    case 18:  // COSEC
      return Divide(1.0L, Sin(x));
    case 19:  // SH
      return Sh(x);
    case 20:  // CH
      return Ch(x);
    case 21:  // TH
      return Divide(RoundToReal6(Sh(x)), RoundToReal6(Ch(x)));
    case 22:  // CTH
      return Divide(RoundToReal6(Ch(x)), RoundToReal6(Sh(x)));
    case 23:  // ARSH
      return Arsh(x);
    case 24:  // ARCH
      if (x < 1) RaiseFault(FaultKind::InvalidOperation);
      return Ln(x + std::sqrt(x * x - 1.0L));
    case 25:  // ARTH
      if (std::fabs(x) > 1) RaiseFault(FaultKind::InvalidOperation);
      return 0.5L * Ln(Divide(1.0L + x, 1.0L - x));
    default:
      RaiseFault(FaultKind::InvalidOperation);
  }
}

}  // namespace

long double SignedPower(long double base, long double exponent) {
  if (base >= 0) return std::exp(exponent * Ln(base));
  return -std::exp(exponent * Ln(-base));
}

long double ApplyOperator(std::uint8_t code, long double left, long double right) {
  switch (code) {
    case 1:
      return RoundToReal6(left + right);
    case 2:
      return RoundToReal6(left - right);
    case 3:
      return RoundToReal6(left * right);
    case 4:
      return RoundToReal6(Divide(left, right));
    case 5:
      return RoundToReal6(SignedPower(left, right));
    default:
      RaiseFault(FaultKind::InvalidOperation);
  }
}

long double ApplyFunction(std::uint8_t code, long double x) {
  return RoundToReal6(Unrounded(code, x));
}

}  // namespace orvelle::formula
