#pragma once

#include <cstdint>
#include <cstring>
#include <utility>

#include "common/FloatFault.h"
#include "common/Real6.h"

namespace orvelle {

// The four operators on Real6 values as the program computes them, in extended precision with
// the result rounded to Real6, but in integer arithmetic on unpacked values: the x87 unit's
// latency, and packing and unpacking at every step, would dominate a formula evaluation. Each
// result equals RoundToReal6(L op R) on long doubles bit for bit, faults included: FloatFault
// overflow for a result of 2^127 or more; for the quotient, division by zero for L / 0 with
// L != 0 and invalid operation for 0 / 0. The common cases are inline, since an evaluation is a
// handful of them.

// A Real6 value unpacked: (-1)^Negative * Mantissa * 2^Exponent with 2^39 <= Mantissa < 2^40,
// or Mantissa 0 for the value 0.
struct Real6Parts {
  std::uint64_t Mantissa = 0;
  std::int32_t Exponent = 0;
  // 0 or 1. A full word leaves no padding, so a copy writes whole words and the next read of a
  // field is served from the store at once.
  std::uint32_t Negative = 0;
};

// The parts of r (exact).
inline Real6Parts ToParts(const Real6& r);
// The value of parts (exact).
inline long double ToExtended(const Real6Parts& parts);
// The parts of value, which must be a Real6 value already (a result of RoundToReal6): exact,
// with no second rounding.
inline Real6Parts FromRounded(long double value);

inline Real6Parts Real6Sum(Real6Parts left, Real6Parts right);
inline Real6Parts Real6Difference(Real6Parts left, Real6Parts right);
inline Real6Parts Real6Product(const Real6Parts& left, const Real6Parts& right);
Real6Parts Real6Quotient(const Real6Parts& left, const Real6Parts& right);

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

}  // namespace real6_arithmetic

inline Real6Parts ToParts(const Real6& r) {
  // Read as the 4 and 2 bytes a copy of a Real6 writes, so that reading a value just stored
  // (x before each evaluation) is served from the store buffer.
  const Real6::Bytes& bytes = r.RawBytes();
  std::uint32_t low;
  std::uint16_t high;
  std::memcpy(&low, bytes.data(), sizeof low);
  std::memcpy(&high, bytes.data() + 4, sizeof high);
  const std::uint32_t exponentByte = low & 0xff;
  if (exponentByte == 0) return {};
  const std::uint64_t fraction = (low >> 8) | (std::uint64_t{high} << 24);
  return {(fraction & ((std::uint64_t{1} << 39) - 1)) | (std::uint64_t{1} << 39),
          static_cast<std::int32_t>(exponentByte) - 129 - 39,
          static_cast<std::uint32_t>(fraction >> 39)};
}

inline long double ToExtended(const Real6Parts& parts) {
  if (parts.Mantissa == 0) return 0.0L;
  // Through a double, which holds every Real6 value, to stay off the x87 unit until the end.
  const std::uint64_t bits = (parts.Negative ? std::uint64_t{1} << 63 : 0) |
                             (static_cast<std::uint64_t>(parts.Exponent + 39 + 1023) << 52) |
                             ((parts.Mantissa & ((std::uint64_t{1} << 39) - 1)) << 13);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline Real6Parts FromRounded(long double value) {
  const double exact = static_cast<double>(value);
  std::uint64_t bits;
  std::memcpy(&bits, &exact, sizeof bits);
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

}  // namespace orvelle
