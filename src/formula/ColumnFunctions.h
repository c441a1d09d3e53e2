#pragma once

#include <cstddef>
#include <cstdint>

#include "formula/FunctionMemo.h"

namespace orvelle::formula {

// Distance from a Real6 rounding midpoint, in double ulps, below which a result of the vector
// functions is left to the scalar path. The C library's vector functions (libmvec) are within
// 4 ulps of the true value by its documentation, the extended functions within 1 extended ulp
// (2^-11 double ulps), so the two lie less than 5 double ulps apart; the tests measure the
// largest distance (about 3.5) and require it far below this guard.
inline constexpr std::uint64_t kVectorFunctionGuard = 64;

// out[i] := functions.Apply(function, x[i]) for i < n, bit for bit, faults included (thrown at some
// point, not necessarily the first). SQRT, SIN, COS, EXP, LN and ARCTG run four points at a time
// with AVX2 where the processor has it; a group with an argument outside the double functions'
// domain, or a result near a Real6 midpoint or the ends of the Real6 range, goes point by point.
void ApplyOnColumn(Function function, const double* x, double* out, std::size_t n,
                   FunctionMemo& functions);

}  // namespace orvelle::formula
