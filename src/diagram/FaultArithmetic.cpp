#include "diagram/FaultArithmetic.h"

#include <cfloat>
#include <cmath>

#include "common/FloatFault.h"

namespace orvelle::diagram {

std::int32_t RoundToInt32(long double value) {
  // The default mode: halves to even. rint, not nearbyint: the same value without saving and
  // restoring the floating-point environment (no fault is read from its flags), which made this
  // the costliest step of drawing a curve.
  const long double rounded = std::rint(value);
  if (!(rounded >= INT32_MIN && rounded <= INT32_MAX)) RaiseFault(FaultKind::InvalidOperation);
  return static_cast<std::int32_t>(rounded);
}

long double Divide(long double a, long double b) {
  if (b == 0)
    RaiseFault(a == 0 || std::isnan(a) ? FaultKind::InvalidOperation : FaultKind::DivisionByZero);
  return a / b;
}

double StoreDouble(long double value) {
  if (std::isnan(value)) RaiseFault(FaultKind::InvalidOperation);
  if (std::fabs(value) > DBL_MAX) RaiseFault(FaultKind::Overflow);
  return static_cast<double>(value);
}

}  // namespace orvelle::diagram
