#pragma once

#include <cstdint>

#include "common/Real6Arithmetic.h"
#include "formula/FormulaItem.h"
#include "formula/Functions.h"

namespace orvelle::formula {

// left Op right for an operator code Op (1 to 5: "+", "-", "*", "/", "^") on Real6 values held
// as doubles, rounded to Real6, as ApplyOperator gives it. The first four run on doubles; "^"
// needs the extended unit. A template, so that a caller's switch over the codes stays one jump
// table, and inline, since a formula evaluation is a handful of these. Throws FloatFault.
template <std::uint8_t Op>
[[gnu::always_inline]] inline double OperateOnReal6(double left, double right) {
  if constexpr (Op == CodeOf(Operator::Add)) {
    return Real6Sum(left, right);
  } else if constexpr (Op == CodeOf(Operator::Subtract)) {
    return Real6Difference(left, right);
  } else if constexpr (Op == CodeOf(Operator::Multiply)) {
    return Real6Product(left, right);
  } else if constexpr (Op == CodeOf(Operator::Divide)) {
    return Real6Quotient(left, right);
  } else {
    static_assert(Op == CodeOf(Operator::Power));
    return static_cast<double>(ApplyOperator(Operator::Power, left, right));
  }
}

}  // namespace orvelle::formula
