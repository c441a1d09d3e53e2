#pragma once

#include <cstddef>

#include "formula/FormulaItem.h"

namespace orvelle::formula {

// For the measurement of their error: the raw double results (not rounded to Real6) of the vector
// functions that ApplyOnColumn uses, for n arguments, n a multiple of 4. Needs AVX2 (HasAvx2).
void VectorFunctionValues(Function function, const double* x, double* out, std::size_t n);

}  // namespace orvelle::formula
