#pragma once

#include <vector>

namespace orvelle::refine {

inline constexpr int kMaxSobolDimension = 40;  // GSL's limit

// The first count points of GSL's Sobol quasi-random sequence in the unit cube of dimension 1 to
// kMaxSobolDimension, row-major (point i at [i * dimension, (i + 1) * dimension)), coordinates in
// [0, 1). The same points on every run: the sequence has no seed. Throws std::invalid_argument
// for a dimension out of range.
std::vector<double> SobolPoints(int dimension, int count);

}  // namespace orvelle::refine
