#include "common/Real6Arithmetic.h"

#include <cmath>

namespace orvelle {
namespace real6_arithmetic {
namespace {

int TopBit(Wide value) {
  const auto high = static_cast<std::uint64_t>(value >> 64);
  if (high != 0) return 127 - __builtin_clzll(high);
  return 63 - __builtin_clzll(static_cast<std::uint64_t>(value));
}

// Rounds (magnitude + s) * 2^exponent, with 0 < s < 1 when sticky and s = 0 otherwise, first to
// the 64 bits of an extended result (to nearest, ties to even), then to the 40 bits of a Real6
// on the first dropped bit. sticky is only set with magnitudes of more than 64 bits.
Real6Parts Round(std::uint32_t negative, Wide magnitude, int exponent, bool sticky) {
  if (magnitude == 0) return {};
  const int top = TopBit(magnitude);
  std::uint64_t kept;
  if (top > 63) {
    const int shift = top - 63;
    kept = static_cast<std::uint64_t>(magnitude >> shift);
    const Wide rest = magnitude & ((Wide{1} << shift) - 1);
    const Wide half = Wide{1} << (shift - 1);
    exponent += shift;
    if (rest > half || (rest == half && (sticky || (kept & 1) != 0))) {
      if (++kept == 0) {
        kept = std::uint64_t{1} << 63;
        ++exponent;
      }
    }
  } else {
    kept = static_cast<std::uint64_t>(magnitude) << (63 - top);
    exponent -= 63 - top;
  }
  return Finish(negative, (kept >> 24) + ((kept >> 23) & 1), exponent + 24);
}

}  // namespace

Real6Parts SumOfDistant(const Real6Parts& a, const Real6Parts& b, int distance) {
  // a's mantissa goes to bits 87 to 126, which leaves the carry a bit and b 87 exact bits.
  const Wide wideA = Wide{a.Mantissa} << 87;
  Wide wideB = 0;
  bool sticky = false;
  if (distance <= 87) {
    wideB = Wide{b.Mantissa} << (87 - distance);
  } else if (distance - 87 < 64) {
    const int lost = distance - 87;
    wideB = b.Mantissa >> lost;
    sticky = (b.Mantissa & ((std::uint64_t{1} << lost) - 1)) != 0;
  } else {
    sticky = true;
  }
  const int exponent = a.Exponent - 87;
  if (a.Negative == b.Negative) return Round(a.Negative, wideA + wideB, exponent, sticky);
  // |a| > |b|: the lost bits of b make the difference a little smaller than wideA - wideB.
  return Round(a.Negative, wideA - wideB - (sticky ? 1 : 0), exponent, sticky);
}

// A halfway result that is exact is the exact value, which rounds up; that is the common case
// (a parameter of few bits times a Real6 value), and cheaper to see than to compute exactly.

double SumOnHalfway(double left, double right) {
  double sum = left + right;
  const bool leftBigger = std::fabs(left) >= std::fabs(right);
  const double big = leftBigger ? left : right;
  const double small = leftBigger ? right : left;
  // With |big| >= |small|, sum - big is exact, so the sum is exact when it gives small.
  if (sum - big == small) {
    RoundExactDouble(sum);
    return sum;
  }
  return ToDouble(Real6Sum(FromDouble(left), FromDouble(right)));
}

double ProductOnHalfway(double left, double right) {
  double product = left * right;
  // Exact when the significant bits of the two factors fit the 53 of a double.
  const auto significantBits = [](double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return 53 - __builtin_ctzll(bits | (std::uint64_t{1} << 52));
  };
  if (significantBits(left) + significantBits(right) <= 53) {
    RoundExactDouble(product);
    return product;
  }
  return ToDouble(Real6Product(FromDouble(left), FromDouble(right)));
}

double QuotientOnHalfway(double left, double right) {
  return ToDouble(Real6Quotient(FromDouble(left), FromDouble(right)));
}

}  // namespace real6_arithmetic

Real6Parts Real6Quotient(const Real6Parts& a, const Real6Parts& b) {
  using namespace real6_arithmetic;
  if (b.Mantissa == 0) {
    RaiseFault(a.Mantissa == 0 ? FaultKind::InvalidOperation : FaultKind::DivisionByZero);
  }
  if (a.Mantissa == 0) return {};
  // 88 more bits than the divisor: more than the 64 kept, a rounding bit and a sticky remainder.
  const Wide dividend = Wide{a.Mantissa} << 88;
  const Wide quotient = dividend / b.Mantissa;
  const bool sticky = dividend % b.Mantissa != 0;
  return Round(a.Negative ^ b.Negative, quotient, a.Exponent - b.Exponent - 88, sticky);
}

}  // namespace orvelle
