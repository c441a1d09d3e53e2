#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "formula/FormulaItem.h"

namespace orvelle::refine {

// Bit 63 of the result is set exactly where x is not finite (its exponent bits all ones): OR-ed
// over a column, in a loop the compiler vectorises, it tells whether any value there is.
inline std::uint64_t NotFiniteBit(double x) {
  constexpr std::uint64_t kExponent = 0x7ff0000000000000, kExponentUnit = 0x0010000000000000;
  return (std::bit_cast<std::uint64_t>(x) & kExponent) + kExponentUnit;
}
inline bool AnyNotFinite(std::uint64_t orOfBits) { return orOfBits >> 63 != 0; }

// A value with its derivative with respect to one argument.
struct ValueSlope {
  double value;
  double slope;
};

// The standard function at x in double precision, without rounding to Real6,
// with its derivative. Returns false where the language's function faults (a negative root or
// logarithm, a pole, ARCH below 1, ARTH outside -1..1) or where the value is not finite. The
// slope may be infinite at the edge of a domain (SQRT at 0, ARCH at 1). Piecewise constant parts
// (INT, SGN, the jumps of FRAC) have slope 0, ABS has slope SGN(x).
bool PreciseFunction(formula::Function function, double x, ValueSlope& result);

// PreciseFunction's value and outcome alone, bit for bit, without the cost of the slope.
bool PreciseFunctionValue(formula::Function function, double x, double& value);

// PreciseFunction at the m arguments x: value[i] and slope[i] as PreciseFunction gives them, and
// fault[i] set (never cleared) where it is false.
void PreciseFunctionColumn(formula::Function function, const double* x, double* value,
                           double* slope, std::uint8_t* fault, std::size_t m);
// PreciseFunctionValue at the m arguments x, as PreciseFunctionColumn without the slopes.
void PreciseFunctionValueColumn(formula::Function function, const double* x, double* value,
                                std::uint8_t* fault, std::size_t m);

// The value of "^" as the language defines it, sign(b) * |b|^e, with its partial derivatives
// e * |b|^(e-1) in the base and value * ln|b| in the exponent. False for b = 0 (the language's
// ln 0) or a value that is not finite; the slopes may then be anything.
bool PrecisePower(double base, double exponent, double& value, double& slopeBase,
                  double& slopeExponent);

// PrecisePower's value and outcome alone, bit for bit.
bool PrecisePowerValue(double base, double exponent, double& value);

}  // namespace orvelle::refine
