#include "common/Real6Arithmetic.h"

namespace orvelle {

Real6Parts Real6Quotient(const Real6Parts& a, const Real6Parts& b) {
  using namespace real6_arithmetic;
  if (b.Mantissa == 0) {
    RaiseFault(a.Mantissa == 0 ? FaultKind::InvalidOperation : FaultKind::DivisionByZero);
  }
  if (a.Mantissa == 0) return {};
  // 88 more bits than the divisor: more than the 64 kept, a rounding bit and a sticky remainder.
  const Wide dividend = Wide{a.Mantissa} << 88;
  const Wide quotient = dividend / b.Mantissa;
  const bool sticky = dividend % b.Mantissa != 0;
  return Round(a.Negative ^ b.Negative, quotient, a.Exponent - b.Exponent - 88, sticky);
}

}  // namespace orvelle
