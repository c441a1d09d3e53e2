#pragma once

#include <cstddef>
#include <cstdint>

namespace orvelle::formula {

// out[i] := OperateOnReal6(op, left, right) (op an operator code 1 to 5) at every point i < n,
// where an operand is a column (its Column flag set) or one value for all points; bit for bit the
// scalar operators' values. "+", "-", "*" and "/" run four points at a time with AVX2 where the
// processor has it: the double operation of a lane is the scalar one, and a group of four in
// which any lane lies halfway between two Real6 values, overflows or divides by zero goes through
// the scalar operators, which decide or raise the fault; "^" goes point by point. Throws
// FloatFault as the scalar operators, at some point of the column (not necessarily the first).
void OperateOnColumns(std::uint8_t op, const double* left, bool leftColumn, const double* right,
                      bool rightColumn, double* out, std::size_t n);

}  // namespace orvelle::formula
