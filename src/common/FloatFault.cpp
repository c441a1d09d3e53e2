/*
 * Turns a fault kind into its fixed message and into the exception that carries both.
 */
#include "common/FloatFault.h"

namespace orvelle {

const char* FaultMessage(FaultKind kind) noexcept {
  switch (kind) {
    case FaultKind::InvalidOperation:
      return kInvalidOperationMessage;
    case FaultKind::DivisionByZero:
      return kDivisionByZeroMessage;
    case FaultKind::Overflow:
      return kOverflowMessage;
  }
  // Reached only by a value outside the enumerators, so that a text is always returned.
  return kInvalidOperationMessage;
}

FloatFault::FloatFault(FaultKind kind) : std::runtime_error(FaultMessage(kind)), kind_(kind) {}

void RaiseFault(FaultKind kind) { throw FloatFault(kind); }

}  // namespace orvelle
