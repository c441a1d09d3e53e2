#pragma once

#include <random>
#include <string>

namespace orvelle::formula::testing {

// A random formula that the check accepts: numbers in every written form, up to 10 names
// (x among them), the 25 functions, unary minuses, nested brackets. Fits 255 characters.
std::string RandomFormula(std::mt19937& rng);

// A random slot value: zeros, small and large magnitudes, both signs.
long double RandomValue(std::mt19937& rng);

}  // namespace orvelle::formula::testing
