#pragma once

#include <cstdint>

namespace orvelle::diagram {

// The extended-precision steps of the diagram that can fault, each raising the FloatFault the
// arithmetic unit would report.

// Rounds to the nearest integer, halves to even; invalid operation outside the signed 32-bit
// range (or for a NaN).
std::int32_t RoundToInt32(long double value);

// a / b; division by zero for b = 0, or invalid operation when a is 0 as well.
long double Divide(long double a, long double b);

// The value stored as a double; overflow beyond the double range, invalid operation for a NaN.
double StoreDouble(long double value);

}  // namespace orvelle::diagram
