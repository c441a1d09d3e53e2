#pragma once

#include <cmath>
#include <cstdint>

#include "common/Real6Arithmetic.h"
#include "formula/FormulaItem.h"

namespace orvelle::formula {

// SQRT, SIN, COS, TG, CTG, EXP, LN, LG, ARCTG, KUB, SEC and COSEC in double precision where that
// gives what the extended functions give after rounding to Real6, which costs several times as
// much (SIN and COS most, for their argument reduction).
//
// Why it is exact: the double functions of the C library are within 1 unit in the last place
// (ulp) of the true value (LG within 2), the extended ones within 1 ulp of theirs, which is 2^-11
// of a double ulp. TG, CTG, SEC, COSEC, LG and KUB are one or two further correctly rounded steps
// over them, in both precisions, none of which cancels, so each adds at most half an ulp of
// relative error. The two results thus lie less than 3 double ulps apart (the tests measure the
// largest distance, well below that). A Real6 keeps 40 of the 53 bits of a double; its rounding
// only depends on which side of the midpoint between two neighbouring Real6 values a result lies,
// and those midpoints are the doubles whose 13 dropped bits are 1000000000000 (binary). A double
// result more than kDoubleFunctionGuard ulps from every midpoint has the extended result on the
// same side, so both round to the same Real6. Results near a midpoint, and those that fault or
// lie near the limits of the Real6 range, are left to the extended function.

// Distance from a midpoint, in double ulps, below which the extended function decides.
inline constexpr std::uint64_t kDoubleFunctionGuard = 16;

// SIN, COS, TG, CTG, SEC and COSEC of an argument from this magnitude on are left to the extended
// functions (the vector functions included).
inline constexpr double kDoubleTrigonometryLimit = 0x1p20;

// True, with result := ApplyFunction(function, x) (a Real6 value held as a double), when the double
// function decides it; false, leaving result alone, when the extended function must.
inline bool ApplyInDouble(Function function, double x, double& result) {
  double value;
  switch (function) {
    case Function::Sqrt:
      if (!(x > 0)) return false;
      value = std::sqrt(x);
      break;
    case Function::Sin:
      if (!(std::fabs(x) < kDoubleTrigonometryLimit)) return false;
      value = std::sin(x);
      break;
    case Function::Cos:
      if (!(std::fabs(x) < kDoubleTrigonometryLimit)) return false;
      value = std::cos(x);
      break;
    case Function::Tg:  // sin x / cos x; the cosine of a Real6 value below the limit is never 0
      if (!(std::fabs(x) < kDoubleTrigonometryLimit)) return false;
      value = std::tan(x);
      break;
    case Function::Ctg:  // cos x / sin x; at 0 the extended function faults
      if (!(std::fabs(x) < kDoubleTrigonometryLimit) || x == 0) return false;
      value = 1.0 / std::tan(x);
      break;
    case Function::Exp:
      value = std::exp(x);
      break;
    case Function::Ln:
      if (!(x > 0)) return false;
      value = std::log(x);
      break;
    case Function::Lg:
      if (!(x > 0)) return false;
      value = std::log10(x);
      break;
    case Function::Arctg:
      value = std::atan(x);
      break;
    case Function::Kub:
      value = (x * x) * x;
      break;
    case Function::Sec:
      if (!(std::fabs(x) < kDoubleTrigonometryLimit)) return false;
      value = 1.0 / std::cos(x);
      break;
    case Function::Cosec:  // at 0 the extended function faults
      if (!(std::fabs(x) < kDoubleTrigonometryLimit) || x == 0) return false;
      value = 1.0 / std::sin(x);
      break;
    default:
      return false;
  }
  if (!real6_arithmetic::RoundIfFarFromMidpoint(value, kDoubleFunctionGuard)) return false;
  result = value;
  return true;
}

}  // namespace orvelle::formula
