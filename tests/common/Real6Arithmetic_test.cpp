#include "common/Real6Arithmetic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "common/FloatFault.h"
#include "support/Real6Hex.h"
#include "support/ValueOrFault.h"

namespace orvelle {
namespace {

using orvelle::testing::Catch;
using orvelle::testing::FromHex;
using orvelle::testing::Hex;

Real6Parts ToParts(const Real6& r) { return FromDouble(ToDouble(r)); }
long double ToExtended(const Real6Parts& parts) { return ToDouble(parts); }

// A Real6 with a mantissa that often ends in zeros, so that results land on exact halves.
Real6 RandomReal6(std::mt19937_64& rng, int exponentByte) {
  if (rng() % 50 == 0) return Real6();
  std::uint64_t fraction = rng() & ((std::uint64_t{1} << 39) - 1);
  const int zeros = static_cast<int>(rng() % 40);
  if (rng() % 2) fraction &= ~((std::uint64_t{1} << zeros) - 1);
  if (rng() % 2) fraction |= std::uint64_t{1} << 39;  // the sign
  Real6::Bytes bytes{};
  bytes[0] = static_cast<std::uint8_t>(exponentByte);
  for (int i = 0; i < 5; ++i) bytes[1 + i] = static_cast<std::uint8_t>(fraction >> (8 * i));
  return Real6::FromBytes(bytes);
}

// Each operator must give what RoundToReal6 gives for the operation in extended precision.
TEST(Real6ArithmeticTest, MatchesExtendedPrecisionRoundedToReal6) {
  std::mt19937_64 rng(40);
  for (int n = 0; n < 300000; ++n) {
    const int e1 = 1 + static_cast<int>(rng() % 255);
    // Mostly near exponents (where additions cancel and round), sometimes anything.
    int e2 =
        n % 4 == 0 ? 1 + static_cast<int>(rng() % 255) : e1 + static_cast<int>(rng() % 90) - 45;
    e2 = std::clamp(e2, 1, 255);
    const Real6 a = RandomReal6(rng, e1);
    const Real6 b = RandomReal6(rng, e2);
    const long double l = a;
    const long double r = b;
    const Real6Parts dl = ToParts(a);
    const Real6Parts dr = ToParts(b);
    ASSERT_EQ(ToExtended(dl), l);
    const Real6Parts back = FromDouble(static_cast<double>(l));
    ASSERT_EQ(back.Mantissa, dl.Mantissa);
    ASSERT_EQ(back.Exponent, dl.Exponent);
    ASSERT_EQ(back.Negative, dl.Negative);
    ASSERT_EQ(Catch([&] { return ToExtended(Real6Sum(dl, dr)); }),
              Catch([&] { return RoundToReal6(l + r); }))
        << std::hexfloat << l << " + " << r;
    ASSERT_EQ(Catch([&] { return ToExtended(Real6Difference(dl, dr)); }),
              Catch([&] { return RoundToReal6(l - r); }))
        << std::hexfloat << l << " - " << r;
    ASSERT_EQ(Catch([&] { return ToExtended(Real6Product(dl, dr)); }),
              Catch([&] { return RoundToReal6(l * r); }))
        << std::hexfloat << l << " * " << r;
    if (r != 0) {
      ASSERT_EQ(Catch([&] { return ToExtended(Real6Quotient(dl, dr)); }),
                Catch([&] { return RoundToReal6(l / r); }))
          << std::hexfloat << l << " / " << r;
    }
    // The same on doubles.
    const double xl = ToDouble(a);
    const double xr = ToDouble(b);
    ASSERT_EQ(xl, l);
    ASSERT_EQ(FromDouble(xl).Mantissa, dl.Mantissa);
    ASSERT_EQ(Catch([&] { return static_cast<long double>(Real6Sum(xl, xr)); }),
              Catch([&] { return RoundToReal6(l + r); }))
        << std::hexfloat << l << " + " << r;
    ASSERT_EQ(Catch([&] { return static_cast<long double>(Real6Difference(xl, xr)); }),
              Catch([&] { return RoundToReal6(l - r); }))
        << std::hexfloat << l << " - " << r;
    ASSERT_EQ(Catch([&] { return static_cast<long double>(Real6Product(xl, xr)); }),
              Catch([&] { return RoundToReal6(l * r); }))
        << std::hexfloat << l << " * " << r;
    ASSERT_EQ(Catch([&] { return static_cast<long double>(Real6Quotient(xl, xr)); }), Catch([&] {
                if (r == 0)
                  RaiseFault(l == 0 ? FaultKind::InvalidOperation : FaultKind::DivisionByZero);
                return RoundToReal6(l / r);
              }))
        << std::hexfloat << l << " / " << r;
  }
}

// Sums and products whose double lies exactly halfway between two Real6 values, where only the
// exact value decides: exactly on the midpoint, just above it, and just below it by less than
// (rounds up through extended precision) or more than (rounds down) half a unit of extended
// precision.
TEST(Real6ArithmeticTest, DoubleResultsHalfwayBetweenReal6Values) {
  const struct {
    long double left, right, sum;
  } sums[] = {
      {1, 0x1p-40L, 1 + 0x1p-39L},              // on the midpoint: up
      {1, 0x1p-40L + 0x1p-79L, 1 + 0x1p-39L},   // above it
      {1, 0x1p-40L - 0x1p-80L, 1 + 0x1p-39L},   // below by less than half a unit of 64 bits
      {1, 0x1p-40L - 0x1p-60L, 1},              // below by more
      {-3, -0x1p-39L + 0x1p-59L, -3},           // the same below -3
      {0x1p100L, 0x1p60L - 0x1p40L, 0x1p100L},  // far apart
  };
  for (const auto& c : sums) {
    const double l = ToDouble(Real6(c.left));
    const double r = ToDouble(Real6(c.right));
    ASSERT_EQ(static_cast<long double>(r), c.right);
    EXPECT_EQ(static_cast<long double>(Real6Sum(l, r)), c.sum)
        << std::hexfloat << c.left << " + " << c.right;
    EXPECT_EQ(static_cast<long double>(Real6Difference(r, -l)), c.sum)
        << std::hexfloat << c.right << " - " << -c.left;
  }
  const double factor = ToDouble(Real6(1 + 0x1p-20L));  // its square is 1 + 2^-19 + 2^-40
  EXPECT_EQ(static_cast<long double>(Real6Product(factor, factor)), 1 + 0x1p-19L + 0x1p-39L);
}

// 1 - 2^-40 plus 2^-25 + 2^-64: the exponents lie 24 bits apart, the largest distance at which
// the exact sum still fits 64 bits, except that here the sum carries past them. The exact sum
// 1 + 2^-25 - 2^-40 + 2^-64 lies just above the midpoint 1 + 2^-25 - 2^-40 and rounds up to
// 1 + 2^-25. The double sum lands on the midpoint itself, so the double form asks the parts.
TEST(Real6ArithmeticTest, SumAtAnExponentDistanceOf24CarriesPastSixtyFourBits) {
  const struct {
    const char* left;
    const char* right;
    const char* sum;
  } cases[] = {
      {"80ffffffff7f", "680100000000", "810040000000"},  // 1 - 2^-40, 2^-25 + 2^-64
      {"680100000000", "80ffffffff7f", "810040000000"},  // the same, smaller first
      {"80ffffffffff", "680100000080", "810040000080"},  // both negative
  };
  for (const auto& c : cases) {
    const Real6 left = FromHex(c.left);
    const Real6 right = FromHex(c.right);
    EXPECT_EQ(Hex(Real6(ToExtended(Real6Sum(ToParts(left), ToParts(right))))), c.sum)
        << c.left << " + " << c.right << " on the parts";
    EXPECT_EQ(Hex(Real6(Real6Sum(ToDouble(left), ToDouble(right)))), c.sum)
        << c.left << " + " << c.right << " on doubles";
  }
}

Real6 FromMantissa(std::uint64_t mantissa, int exponentByte) {
  Real6::Bytes bytes{};
  bytes[0] = static_cast<std::uint8_t>(exponentByte);
  for (int i = 0; i < 5; ++i) bytes[1 + i] = static_cast<std::uint8_t>(mantissa >> (8 * i));
  bytes[5] &= 0x7f;
  return Real6::FromBytes(bytes);
}

// Products whose 80 bits read, below the 40 kept, 0, then 23 ones, then more than a half: the
// rounding to 64 bits carries into the first dropped bit, which then rounds the Real6 up. Only
// the double rounding through extended precision gives that.
TEST(Real6ArithmeticTest, ProductsThatRoundTwice) {
  std::mt19937_64 rng(41);
  constexpr std::uint64_t kMask = (std::uint64_t{1} << 40) - 1;
  const std::uint64_t low = (((std::uint64_t{1} << 23) - 1) << 16) | 0x8001;
  int found = 0;
  while (found < 200) {
    const std::uint64_t b = (rng() & kMask) | (std::uint64_t{1} << 39) | 1;
    std::uint64_t inverse = 1;  // b^-1 mod 2^64 by Newton's iteration
    for (int i = 0; i < 6; ++i) inverse *= 2 - b * inverse;
    const std::uint64_t a = (low * inverse) & kMask;
    if (a < (std::uint64_t{1} << 39)) continue;
    __extension__ const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    if ((product >> 79) == 0) continue;
    ++found;
    const Real6 ra = FromMantissa(a, 129);
    const Real6 rb = FromMantissa(b, 129);
    // a * 2^-39 times b * 2^-39: the top 40 bits of the 80, one unit up, in units of 2^-38.
    const long double roundedUp =
        std::ldexp(static_cast<long double>(static_cast<std::uint64_t>(product >> 40) + 1), -38);
    ASSERT_EQ(ToExtended(Real6Product(ToParts(ra), ToParts(rb))), roundedUp)
        << std::hexfloat << static_cast<long double>(ra) << " * " << static_cast<long double>(rb);
  }
}

Real6Parts Parts(long double value) { return ToParts(Real6(value)); }

TEST(Real6ArithmeticTest, DivisionFaultsAndEdges) {
  EXPECT_EQ(Catch([] { return ToExtended(Real6Quotient(Parts(1), Parts(0))); }).fault,
            FaultKind::DivisionByZero);
  EXPECT_EQ(Catch([] { return ToExtended(Real6Quotient(Parts(0), Parts(0))); }).fault,
            FaultKind::InvalidOperation);
  EXPECT_EQ(ToExtended(Real6Quotient(Parts(0), Parts(3))), 0);
  EXPECT_EQ(ToExtended(Real6Sum(Parts(2), Parts(-2))), 0);
  EXPECT_EQ(Catch([] { return ToExtended(Real6Product(Parts(0x1p100L), Parts(0x1p27L))); }).fault,
            FaultKind::Overflow);
  EXPECT_EQ(ToExtended(Real6Product(Parts(0x1p-100L), Parts(0x1p-29L))), 0);
  EXPECT_EQ(ToExtended(Real6Product(Parts(0x1p-100L), Parts(0x1p-28L))), 0x1p-128L);
  EXPECT_EQ(ToExtended(Parts(-2.5L)), -2.5L);
  EXPECT_EQ(ToExtended(Parts(0)), 0);
}

}  // namespace
}  // namespace orvelle
