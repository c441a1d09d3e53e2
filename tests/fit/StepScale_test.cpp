/*
 * Pins how StepScale picks a power of ten from the size of a value, ignoring its sign, and how it
 * behaves at zero and near the ends of the range.
 */
#include "fit/StepScale.h"

#include <gtest/gtest.h>

namespace orvelle::fit {
namespace {

// Below 10 the scale is the next power of ten above the magnitude (0.5 gives 1, 5 gives 10); from
// 10 on it is the one at or below it, so 99 still gives 10 and 345 gives 100.
TEST(StepScaleTest, PowerOfTenOfTheStartingValue) {
  const struct {
    long double a, scale;
  } cases[] = {{0.0123L, 0.1L}, {0.05L, 0.1L}, {0.1L, 1},  {0.5L, 1},    {1, 10},    {-5, 10},
               {99, 10},        {100, 100},    {345, 100}, {1000, 1000}, {-0.5L, 1}, {12345, 1e4L}};
  for (const auto& c : cases) {
    EXPECT_EQ(StepScale(c.a), Real6(c.scale)) << "a=" << c.a;
  }
}

TEST(StepScaleTest, ZeroGetsTheScaleOfValuesBelowOne) { EXPECT_EQ(StepScale(0.0L), Real6(1.0L)); }

TEST(StepScaleTest, SmallValuesGetProductsOfTenths) {
  // Compared within a tolerance because 0.1 has no exact binary form, so repeated products carry
  // rounding.
  EXPECT_NEAR(StepScale(2.5e-7L), 1e-6L, 1e-17L);
}

TEST(StepScaleTest, ExtremeMagnitudesEnd) {
  EXPECT_GT(static_cast<long double>(StepScale(3e-39L)), 0.0L);
  EXPECT_GT(static_cast<long double>(StepScale(1e38L)), 1e37L);
}

}  // namespace
}  // namespace orvelle::fit
