#pragma once

#include <array>
#include <cmath>
#include <cstdint>

namespace orvelle::fit {

// The error criteria Sum can minimize, by CriterionIndex; the texts are the items the
// calculation parameters dialog lists for them.
inline constexpr int kCriterionCount = 7;
inline constexpr std::array<const char*, kCriterionCount> kCriterionNames = {
    "( Fi - F ( Xi ) )^2", "Abs ( Fi - F ( Xi ) )",
    "( Fi - F ( Xi ) )^4", "( Abs ( Fi - F ( Xi ) ) )^(1/2)",
    "( Fi - F ( Xi ) )^6", "( Fi - F ( Xi ) )^8",
    "( Fi - F ( Xi ) )^10"};

// The error term of a deviation d (model value less data value) under criterion `index`, in
// extended precision; 0 for an index outside 0..6, which adds no term.
inline long double CriterionTerm(std::uint8_t index, long double d) {
  const long double d2 = d * d;
  switch (index) {
    case 0:
      return d2;
    case 1:
      return std::fabs(d);
    case 2:
      return d2 * d2;
    case 3:
      return std::sqrt(std::fabs(d));
    case 4:
      return (d2 * d2) * d2;
    case 5:
      return ((d2 * d2) * d2) * d2;
    case 6:
      return (((d2 * d2) * d2) * d2) * d2;
    default:
      return 0.0L;
  }
}

}  // namespace orvelle::fit
