#pragma once

#include <cstdint>
#include <cstring>
#include <utility>

#include "common/FloatFault.h"
#include "common/Real6.h"

namespace orvelle {

// The four operators on Real6 values as the program computes them, in extended precision with
// the result rounded to Real6, without the x87 unit, whose latency, and packing and unpacking at
// every step, would dominate a formula evaluation. Each result equals RoundToReal6(L op R) on
// long doubles bit for bit, faults included: FloatFault overflow for a result of 2^127 or more;
// for the quotient, division by zero for L / 0 with L != 0 and invalid operation for 0 / 0.
// Two forms: exact integer arithmetic on unpacked parts, and the operators on doubles below,
// the fast form, which falls back on the parts in the rare case where it must.

// A Real6 value unpacked: (-1)^Negative * Mantissa * 2^Exponent with 2^39 <= Mantissa < 2^40,
// or Mantissa 0 for the value 0.
struct Real6Parts {
  std::uint64_t Mantissa = 0;
  std::int32_t Exponent = 0;
  // 0 or 1. A full word leaves no padding, so a copy writes whole words and the next read of a
  // field is served from the store at once.
  std::uint32_t Negative = 0;
};

inline Real6Parts Real6Sum(Real6Parts left, Real6Parts right);
inline Real6Parts Real6Difference(Real6Parts left, Real6Parts right);
inline Real6Parts Real6Product(const Real6Parts& left, const Real6Parts& right);
Real6Parts Real6Quotient(const Real6Parts& left, const Real6Parts& right);

// The same operators on Real6 values held as doubles, which hold every Real6 value exactly, and
// inline, since an evaluation is a handful of them. The double operation is correctly rounded to
// 53 bits; rounding that on to the 40 bits of a Real6 gives what rounding the exact value through
// the 64 bits of extended precision gives, since both roundings are monotonic and every Real6
// midpoint is a double, unless the double lies exactly on a midpoint: then the exact value
// decides.

// ToDouble(const Real6&), the value of a Real6 as a double, is in common/Real6.h.
// The parts of value, a Real6 value held as a double (exact).
inline Real6Parts FromDouble(double value);
// The value of parts as a double (exact).
inline double ToDouble(const Real6Parts& parts);

inline double Real6Sum(double left, double right);
inline double Real6Difference(double left, double right);
inline double Real6Product(double left, double right);
inline double Real6Quotient(double left, double right);

namespace real6_arithmetic {

__extension__ typedef unsigned __int128 Wide;

// The parts of ±mantissa * 2^exponent for a mantissa of 40 bits, or 41 bits after rounding up,
// with the range checks of a Real6.
inline Real6Parts Finish(std::uint32_t negative, std::uint64_t mantissa, int exponent) {
  if ((mantissa >> 40) != 0) {
    mantissa >>= 1;
    ++exponent;
  }
  const int power = exponent + 39;  // the value is 1.fraction * 2^power
  if (power >= 127) RaiseFault(FaultKind::Overflow);
  if (power < -128) return {};
  return {mantissa, exponent, negative};
}

// The sum when b lies more than 23 bits below a, so that the exact sum has more than 64 bits.
Real6Parts SumOfDistant(const Real6Parts& a, const Real6Parts& b, int distance);

constexpr std::uint64_t kDoubleSign = std::uint64_t{1} << 63;
constexpr std::uint64_t kDoubleDropped = (std::uint64_t{1} << 13) - 1;  // 52 - 39 fraction bits
constexpr std::uint64_t kDoubleHalf = std::uint64_t{1} << 12;
constexpr std::uint64_t kDoubleSmallest = std::uint64_t{1023 - 128} << 52;  // 2^-128
constexpr std::uint64_t kDoubleTooLarge = std::uint64_t{1023 + 127} << 52;  // 2^127

// Rounds value, a Real6 value held as a double and exact or correctly rounded to it, to Real6 on
// the first dropped bit, halves away from zero, with the range checks of a Real6.
[[gnu::always_inline]] inline void RoundExactDouble(double& value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  // A carry runs on into the exponent.
  bits = (bits + kDoubleHalf) & ~kDoubleDropped;
  const std::uint64_t magnitude = bits & ~kDoubleSign;
  if (magnitude - kDoubleSmallest >= kDoubleTooLarge - kDoubleSmallest) [[unlikely]] {
    if (magnitude >= kDoubleTooLarge) RaiseFault(FaultKind::Overflow);
    bits = 0;
  }
  std::memcpy(&value, &bits, sizeof value);
}

// Rounds value, the correctly rounded double result of an operation on Real6 values, to Real6
// as the exact result rounds through extended precision. False, leaving value alone, when value
// lies halfway between two Real6 values: the exact result may lie on either side.
[[gnu::always_inline]] inline bool RoundDouble(double& value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  if ((bits & kDoubleDropped) == kDoubleHalf) [[unlikely]] {
    return false;
  }
  RoundExactDouble(value);
  return true;
}

// The magnitudes RoundIfFarFromMidpoint decides, from kDoubleDecidedSmallest up to below
// kDoubleDecidedTooLarge: far enough inside the Real6 range that an extended result a few ulps
// away meets none of its range checks.
constexpr std::uint64_t kDoubleDecidedSmallest = std::uint64_t{1023 - 120} << 52;  // 2^-120
constexpr std::uint64_t kDoubleDecidedTooLarge = std::uint64_t{1023 + 120} << 52;  // 2^120

// Rounds value, a double within guard ulps of some extended result, to Real6 as that result
// rounds, when that is certain: when value lies more than guard ulps from every midpoint between
// two Real6 values (the doubles whose 13 dropped bits are 1 and then zeros), so that the
// extended result lies on the same side of it. False, leaving value alone, when value is that
// close to a midpoint or outside 2^-120 to 2^120 in magnitude (an infinity and a NaN
// included), where the range checks of the extended result decide.
[[gnu::always_inline]] inline bool RoundIfFarFromMidpoint(double& value, std::uint64_t guard) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const std::uint64_t magnitude = bits & ~kDoubleSign;
  if (magnitude - kDoubleDecidedSmallest >= kDoubleDecidedTooLarge - kDoubleDecidedSmallest) {
    return false;
  }
  if ((bits & kDoubleDropped) - (kDoubleHalf - guard) <= 2 * guard) return false;
  bits = (bits + kDoubleHalf) & ~kDoubleDropped;
  std::memcpy(&value, &bits, sizeof value);
  return true;
}

// The operators for a double result that lies halfway between two Real6 values.
double SumOnHalfway(double left, double right);
double ProductOnHalfway(double left, double right);
double QuotientOnHalfway(double left, double right);

}  // namespace real6_arithmetic

inline double ToDouble(const Real6Parts& parts) {
  if (parts.Mantissa == 0) return 0.0;
  const std::uint64_t bits = (parts.Negative ? std::uint64_t{1} << 63 : 0) |
                             (static_cast<std::uint64_t>(parts.Exponent + 39 + 1023) << 52) |
                             ((parts.Mantissa & ((std::uint64_t{1} << 39) - 1)) << 13);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline Real6Parts FromDouble(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  if (biased == 0) return {};
  return {(((bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52)) >> 13),
          biased - 1023 - 39, static_cast<std::uint32_t>(bits >> 63)};
}

inline Real6Parts Real6Sum(Real6Parts a, Real6Parts b) {
  if (b.Mantissa == 0) return a;
  if (a.Mantissa == 0) return b;
  // Scalars rather than the structs, so that the compiler keeps them in registers.
  std::uint64_t bigMantissa = a.Mantissa;
  std::uint64_t smallMantissa = b.Mantissa;
  int bigExponent = a.Exponent;
  int smallExponent = b.Exponent;
  std::uint32_t negative = a.Negative;
  if (smallExponent > bigExponent ||
      (smallExponent == bigExponent && smallMantissa > bigMantissa)) {
    std::swap(bigMantissa, smallMantissa);
    std::swap(bigExponent, smallExponent);
    negative = b.Negative;
  }
  const int distance = bigExponent - smallExponent;
  if (distance > 23) {
    return real6_arithmetic::SumOfDistant(
        {bigMantissa, bigExponent, negative},
        {smallMantissa, smallExponent, a.Negative ^ b.Negative ^ negative}, distance);
  }
  // The exact result has at most 64 bits, so extended precision holds it unrounded: only the
  // Real6 rounding on the first dropped bit remains.
  const std::uint64_t wide = bigMantissa << distance;
  const std::uint64_t sum = a.Negative == b.Negative ? wide + smallMantissa : wide - smallMantissa;
  if (sum == 0) return {};
  const int top = 63 - __builtin_clzll(sum);
  if (top <= 39) {
    return real6_arithmetic::Finish(negative, sum << (39 - top), smallExponent - (39 - top));
  }
  const int shift = top - 39;
  return real6_arithmetic::Finish(negative, (sum >> shift) + ((sum >> (shift - 1)) & 1),
                                  smallExponent + shift);
}

inline Real6Parts Real6Difference(Real6Parts a, Real6Parts b) {
  b.Negative ^= 1;
  return Real6Sum(a, b);
}

inline Real6Parts Real6Product(const Real6Parts& a, const Real6Parts& b) {
  using real6_arithmetic::Wide;
  if (a.Mantissa == 0 || b.Mantissa == 0) return {};
  // The exact product has 79 or 80 bits, of which the Real6 keeps 40 and the k below them go.
  // Rounding to the 64 bits of extended precision first carries into the first dropped bit
  // exactly when the k bits reach 2^(k-1) - 2^(k-25); that, or the first dropped bit itself,
  // rounds the Real6 up.
  const Wide product = Wide{a.Mantissa} * b.Mantissa;
  const int k = (product >> 79) != 0 ? 40 : 39;
  std::uint64_t mantissa = static_cast<std::uint64_t>(product >> k);
  const std::uint64_t dropped = static_cast<std::uint64_t>(product) & ((std::uint64_t{1} << k) - 1);
  if (dropped >= (std::uint64_t{1} << (k - 1)) - (std::uint64_t{1} << (k - 25))) ++mantissa;
  return real6_arithmetic::Finish(a.Negative ^ b.Negative, mantissa, a.Exponent + b.Exponent + k);
}

inline double Real6Sum(double a, double b) {
  double sum = a + b;
  return real6_arithmetic::RoundDouble(sum) ? sum : real6_arithmetic::SumOnHalfway(a, b);
}

inline double Real6Difference(double a, double b) { return Real6Sum(a, -b); }

inline double Real6Product(double a, double b) {
  double product = a * b;
  return real6_arithmetic::RoundDouble(product) ? product
                                                : real6_arithmetic::ProductOnHalfway(a, b);
}

inline double Real6Quotient(double a, double b) {
  if (b == 0) RaiseFault(a == 0 ? FaultKind::InvalidOperation : FaultKind::DivisionByZero);
  double quotient = a / b;
  return real6_arithmetic::RoundDouble(quotient) ? quotient
                                                 : real6_arithmetic::QuotientOnHalfway(a, b);
}

}  // namespace orvelle
