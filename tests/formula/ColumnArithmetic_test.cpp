#include "formula/ColumnArithmetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <vector>

#include "common/FloatFault.h"
#include "common/Real6.h"
#include "formula/FormulaItem.h"
#include "formula/Functions.h"

namespace orvelle::formula {
namespace {

// A Real6 value of every kind a column meets: zeros, short numbers whose results are often
// exact or halfway, values of all 40 bits, and magnitudes that overflow or vanish in products.
double RandomReal6(std::mt19937& rng) {
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  switch (rng() % 6) {
    case 0:
      return 0.0;
    case 1:
      return static_cast<double>(static_cast<int>(rng() % 2001) - 1000) / 8;
    case 2:
      return ToDouble(Real6(std::ldexp(unit(rng), static_cast<int>(rng() % 250) - 125)));
    default:
      return ToDouble(Real6(unit(rng) * 1000));
  }
}

// The operator of the evaluator, in extended precision rounded to a Real6.
double Scalar(std::uint8_t op, double a, double b) {
  return static_cast<double>(ApplyOperator(static_cast<Operator>(op), a, b));
}

// Every shape of operands and every length around the groups of four: the scalar operators'
// values bit for bit, or a fault where any point faults.
TEST(ColumnArithmeticTest, MatchesTheScalarOperatorsAtEveryPoint) {
  std::mt19937 rng(5);
  int faults = 0;
  int compared = 0;
  for (int round = 0; round < 40000; ++round) {
    const auto op = static_cast<std::uint8_t>(1 + rng() % 4);
    const std::size_t n = rng() % 19;
    const int shape = static_cast<int>(rng() % 3);  // both columns, left only, right only
    const bool columnL = shape != 2;
    const bool columnR = shape != 1;
    std::vector<double> left(n + 1), right(n + 1), out(n + 1);
    for (double& v : left) v = RandomReal6(rng);
    for (double& v : right) v = RandomReal6(rng);
    bool anyFault = false;
    std::vector<double> expected(n);
    for (std::size_t i = 0; i < n; ++i) {
      try {
        expected[i] = Scalar(op, columnL ? left[i] : left[0], columnR ? right[i] : right[0]);
      } catch (const FloatFault&) {
        anyFault = true;
      }
    }
    try {
      OperateOnColumns(op, left.data(), columnL, right.data(), columnR, out.data(), n);
      ASSERT_FALSE(anyFault) << "op " << int{op} << " round " << round;
      for (std::size_t i = 0; i < n; ++i) {
        ASSERT_EQ(Real6(out[i]).RawBytes(), Real6(expected[i]).RawBytes())
            << "op " << int{op} << " round " << round << " point " << i;
        ASSERT_EQ(out[i], expected[i]);
        ++compared;
      }
    } catch (const FloatFault&) {
      ASSERT_TRUE(anyFault) << "op " << int{op} << " round " << round;
      ++faults;
    }
  }
  EXPECT_GT(compared, 200000);
  EXPECT_GT(faults, 1000);
}

}  // namespace
}  // namespace orvelle::formula
