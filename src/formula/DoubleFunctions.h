#pragma once

#include <cmath>
#include <cstdint>

#include "common/Real6Arithmetic.h"

namespace orvelle::formula {

// SQRT, SIN, COS, EXP, LN and ARCTG in double precision where that gives what the extended
// functions give after rounding to Real6, which costs several times as much (SIN and COS most,
// for their argument reduction).
//
// Why it is exact: the double functions of the C library are within 1 unit in the last place
// (ulp) of the true value, the extended ones within 1 ulp of theirs, which is 2^-11 of a double
// ulp, so the two results lie less than 2 double ulps apart (the tests measure the largest
// distance, well below that). A Real6 keeps 40 of the 53 bits of a double; its rounding only
// depends on which side of the midpoint between two neighbouring Real6 values a result lies,
// and those midpoints are the doubles whose 13 dropped bits are 1000000000000 (binary). A double
// result more than kDoubleFunctionGuard ulps from every midpoint has the extended result on the
// same side, so both round to the same Real6. Results near a midpoint, and those that fault or
// lie near the limits of the Real6 range, are left to the extended function.

// Distance from a midpoint, in double ulps, below which the extended function decides.
inline constexpr std::uint64_t kDoubleFunctionGuard = 16;

// True, with result := ApplyFunction(code, x) (a Real6 value held as a double), when the double
// function decides it; false, leaving result alone, when the extended function must.
inline bool ApplyInDouble(std::uint8_t code, double x, double& result) {
  double value;
  switch (code) {
    case 2:  // SQRT
      if (!(x > 0)) return false;
      value = std::sqrt(x);
      break;
    case 3:  // SIN
      if (!(std::fabs(x) < 0x1p20)) return false;
      value = std::sin(x);
      break;
    case 4:  // COS
      if (!(std::fabs(x) < 0x1p20)) return false;
      value = std::cos(x);
      break;
    case 8:  // EXP
      value = std::exp(x);
      break;
    case 9:  // LN
      if (!(x > 0)) return false;
      value = std::log(x);
      break;
    case 11:  // ARCTG
      value = std::atan(x);
      break;
    default:
      return false;
  }
  if (!real6_arithmetic::RoundIfFarFromMidpoint(value, kDoubleFunctionGuard)) return false;
  result = value;
  return true;
}

}  // namespace orvelle::formula
