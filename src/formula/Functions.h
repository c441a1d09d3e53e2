#pragma once

#include "formula/FormulaItem.h"

namespace orvelle::formula {

// The value of "^": exp(e * ln b) for b >= 0, -exp(e * ln(-b)) for b < 0, so the result has the
// sign of the base ((-2)^2 is -4). Not rounded. Throws FloatFault (division by zero) for b = 0.
long double SignedPower(long double base, long double exponent);

// left op right, rounded to Real6. Throws FloatFault: division by zero for L / 0 with L != 0,
// invalid operation for 0 / 0, overflow when the result does not fit a Real6, and what
// SignedPower throws. A value outside the enumeration throws invalid operation.
long double ApplyOperator(Operator op, long double left, long double right);

// The standard function at x, in extended precision and rounded to Real6. Throws FloatFault for
// every fault of the functions (a negative root or logarithm, a pole, a result too large for a
// Real6). A value outside the enumeration throws invalid operation.
long double ApplyFunction(Function function, long double x);

}  // namespace orvelle::formula
