/*
 * Pins down RoundToInt32 at its edges: which way ties go, and where a result stops fitting a
 * signed 32-bit integer and becomes a FloatFault.
 */
#include "diagram/FaultArithmetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/FloatFault.h"

namespace orvelle::diagram {
namespace {

TEST(FaultArithmeticTest, RoundToInt32RoundsHalvesToEven) {
  // 2147483647.4 lies above the largest result but rounds down to it, so it must pass.
  const struct {
    long double value;
    std::int32_t expected;
  } cases[] = {{0.5L, 0},
               {1.5L, 2},
               {2.5L, 2},
               {-0.5L, 0},
               {-1.5L, -2},
               {-2.5L, -2},
               {2.4999L, 2},
               {-7.6L, -8},
               {0, 0},
               {2147483647.4L, 2147483647},
               {-2147483648.0L, -2147483647 - 1}};
  for (const auto& c : cases) EXPECT_EQ(RoundToInt32(c.value), c.expected) << c.value;
}

TEST(FaultArithmeticTest, RoundToInt32FaultsOutsideTheRange) {
  // 2147483647.5 is a tie whose even neighbour, 2147483648, is one too large; -2147483648.6 rounds
  // to -2147483649, one too small.
  const long double outside[] = {2147483647.5L, -2147483648.6L, 1e30L,
                                 std::numeric_limits<long double>::infinity(),
                                 std::numeric_limits<long double>::quiet_NaN()};
  for (const long double value : outside) {
    try {
      RoundToInt32(value);
      // Reached only when nothing was thrown; the loop still tries the remaining values.
      ADD_FAILURE() << value;
    } catch (const FloatFault& fault) {
      EXPECT_EQ(fault.Kind(), FaultKind::InvalidOperation) << value;
    }
  }
}

}  // namespace
}  // namespace orvelle::diagram
