/*
 * Checks how long double values turn into the six bytes of a Real6 and back, and how RoundToReal6
 * rounds and where it faults. Expected values are built mostly from powers of two or byte strings,
 * so a change of layout, rounding or range shows up exactly.
 */
#include "common/Real6.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/FloatFault.h"
#include "support/Real6Hex.h"

namespace orvelle {
namespace {

using testing::Hex;

TEST(Real6Test, ByteLayout) {
  struct Case {
    long double value;
    // Byte 0 is the binary exponent plus 129, and the sign is the top bit of byte 5. -2.5 is -1.25
    // * 2^1: byte 0 is 0x82, and 0x20 for the .25 plus 0x80 for the sign gives a0.
    const char* hex;
  } cases[] = {
      {0.0L, "000000000000"},  {1.0L, "810000000000"}, {-1.0L, "810000000080"},
      {2.0L, "820000000000"},  {0.5L, "800000000000"}, {1.5L, "810000000040"},
      {-2.5L, "8200000000a0"}, {0.1L, "7dcdcccccc4c"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(Real6(c.value)), c.hex) << "value " << (double)c.value;
}

TEST(Real6Test, RoundTripIsExactForFortyBits) {
  const long double v = 1.0L + std::ldexp(1.0L, -39);
  EXPECT_EQ(static_cast<long double>(Real6(v)), v);
  EXPECT_EQ(static_cast<long double>(Real6::FromBytes(Real6(-v).RawBytes())), -v);
}

TEST(Real6Test, RoundsHalfAwayFromZeroOnFirstDroppedBit) {
  const long double ulp = std::ldexp(1.0L, -39);
  EXPECT_EQ(RoundToReal6(1.0L + ulp / 2), 1.0L + ulp);
  EXPECT_EQ(RoundToReal6(-(1.0L + ulp / 2)), -(1.0L + ulp));
  // Just under half a unit, by the last bit of a 64-bit significand: the first dropped bit is 0,
  // so it rounds down.
  EXPECT_EQ(RoundToReal6(1.0L + ulp / 2 - std::ldexp(1.0L, -63)), 1.0L);
  // The carry out of the significand moves the exponent.
  EXPECT_EQ(RoundToReal6(2.0L - ulp / 4), 2.0L);
  EXPECT_NEAR(static_cast<double>(Real6(0.1L)), 0.1000000000000227, 1e-16);
}

TEST(Real6Test, RangeLimits) {
  EXPECT_EQ(RoundToReal6(std::ldexp(1.0L, -128)), std::ldexp(1.0L, -128));
  // 2^-128 has exponent byte 1; 2^-129 would need 0, which marks zero.
  EXPECT_EQ(RoundToReal6(std::ldexp(1.0L, -129)), 0.0L);
  EXPECT_EQ(RoundToReal6(-1e-40L), 0.0L);
  EXPECT_EQ(Hex(Real6(1e-40L)), "000000000000");
  const long double largest = std::ldexp(2.0L - std::ldexp(1.0L, -39), 126);
  EXPECT_EQ(RoundToReal6(largest), largest);
  EXPECT_EQ(Hex(Real6(largest)), "ffffffffff7f");
}

TEST(Real6Test, FaultsCarryTheLibraryMessage) {
  const long double justBelow = std::ldexp(2.0L - std::ldexp(1.0L, -41), 126);  // rounds up
  struct Case {
    long double value;
    const char* message;
  } cases[] = {
      {std::ldexp(1.0L, 127), "Floating point overflow"},
      {-1e39L, "Floating point overflow"},
      {justBelow, "Floating point overflow"},
      {HUGE_VALL, "Floating point overflow"},
      {std::nanl(""), "Invalid floating point operation"},
  };
  for (const auto& c : cases) {
    try {
      Real6 r(c.value);
      ADD_FAILURE() << "no fault for " << (double)c.value;
    } catch (const FloatFault& f) {
      EXPECT_STREQ(f.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace orvelle
