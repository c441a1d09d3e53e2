#pragma once

#include <cstdint>

namespace orvelle::formula {

// The value of "^": exp(e * ln b) for b >= 0, -exp(e * ln(-b)) for b < 0, so the result has the
// sign of the base ((-2)^2 is -4). Not rounded. Throws FloatFault (division by zero) for b = 0.
long double SignedPower(long double base, long double exponent);

// L op R for the operator codes 1 to 5 ("+", "-", "*", "/", "^"), rounded to Real6. Throws
// FloatFault: division by zero for L / 0 with L != 0, invalid operation for 0 / 0, overflow when
// the result does not fit a Real6, and what SignedPower throws.
long double ApplyOperator(std::uint8_t code, long double left, long double right);

// The standard function of code 1 to 25 (FunctionNames) at x, in extended precision and rounded
// to Real6. Throws FloatFault for every fault of the functions (a negative root or logarithm, a
// pole, a result too large for a Real6). An unknown code throws invalid operation.
long double ApplyFunction(std::uint8_t code, long double x);

}  // namespace orvelle::formula
