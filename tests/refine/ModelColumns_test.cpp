/*
 * Holds the column evaluator, which works on a whole set of abscissas at once, to the results of
 * the scalar PreciseModel. A ModelColumns is built from a model and its points, then asked
 * repeatedly for values, or values and Jacobian, under different parameter sets. The scalar model
 * supplies the expected numbers point by point, and the comparison is exact instead of within a
 * tolerance. The two calls treat faults differently: Values marks the faulted points and still
 * fills the others, while the tests use the output of ValuesAndJacobian only when the whole pass
 * succeeds.
 */
#include "refine/model/ModelColumns.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "refine/model/PreciseModel.h"
#include "EvaluatorFormulas.h"

namespace orvelle::refine {
namespace {

// Every function and operator, signed powers, unary minus, parts without parameters, formulas
// without x or without parameters, and faults at some points only.
const std::vector<const char*> kFormulas = testing::EvaluatorFormulas({
    "x^a+a^x-b^2",
    "-a^2*x+(-x)^b",
    "2^3^2*a-(x-b)^2",
    "a/(x-b)",
    "a/x+b",
    "(a+x)/(a*x+b)",
    "sin(a*x)*(x-a)/(b+sqr(x-a))",
    "-a*x+b",
    "ln(x-a)+c",
    "ln(b-x)+c",
    "sqrt(x-a)",
    "sqrt(a*x-b)",
    "sqrt(x)*a+ln(x)",
    "a*cos(0.5236*x)+b*sin(0.5236*x)+c*exp(-sqr(x)/8)",
    "a*(b+c*(x-(a/b)))",
    "a*b+c/b-sqr(c)",
    "a",
    "x",
    "sin(x)/x",
    "a*x+b*sin(c*x)+d*exp(-e*x)+f/(x+g)+h*sqr(x)+k",
});

// Abscissas on both sides of the formulas' faults, 0 and 1 exactly, more than one block.
std::vector<double> Abscissas() {
  // The loop gives 301 points from -3 to 3 in steps of 0.02, with 0 at index 150 and 1 at index
  // 200. The Jacobian test slices this vector by index, so the extra points have to stay at the
  // end.
  std::vector<double> x;
  for (int i = -150; i <= 150; ++i) x.push_back(i / 50.0);
  for (double extra : {1e-300, -7.5, 12.25, 0.5}) x.push_back(extra);
  return x;
}

// A formula reads only as many leading values as it has parameters, so the longest one, with nine,
// uses a whole row. The zeros in the last two rows bring out divisions by a parameter and products
// that vanish.
const std::array<double, kMaxParameters> kParameterSets[] = {
    {1.5, 0.75, -2.0, 0.5, 1.25, -3.0, 4.5, 0.1, 2.0},
    {-0.3, 2.5, 1.25, -1.0, 0.2, 7.0, -4.5, 3.0, -0.5},
    {2.0, -1.5, 0.0, 3.5, -0.75, 0.0, 1.0, -2.25, 6.0},
    {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
};

// Comparing bytes tells 0.0 from -0.0, which == would not.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Equal but for the sign of a zero; NaN matches NaN.
bool SameDerivative(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

TEST(ModelColumns, ValuesAreThoseOfTheScalarModelBitForBit) {
  const std::vector<double> x = Abscissas();
  int faultedPasses = 0;
  for (const char* text : kFormulas) {
    PreciseModel model(text);
    ModelColumns columns(model, x);
    ASSERT_EQ(columns.PointCount(), static_cast<int>(x.size()));
    ASSERT_EQ(columns.ParameterCount(), model.ParameterCount());
    std::vector<double> values(x.size());
    for (const auto& set : kParameterSets) {
      const std::span<const double> p(set.data(), model.ParameterCount());
      const bool complete = columns.Values(p, values);
      bool expectComplete = true;
      // One faulted point makes the whole pass incomplete, but the loop goes on: the remaining
      // points must still carry their values, and only the faulted ones NaN.
      for (std::size_t i = 0; i < x.size(); ++i) {
        const std::optional<double> expected = model.Value(x[i], p);
        expectComplete = expectComplete && expected.has_value();
        SCOPED_TRACE(std::string(text) + " at x = " + std::to_string(x[i]) +
                     ", p0 = " + std::to_string(p.empty() ? 0.0 : p[0]));
        if (expected) {
          EXPECT_TRUE(SameBits(values[i], *expected)) << values[i] << " vs " << *expected;
        } else {
          EXPECT_TRUE(std::isnan(values[i]));
        }
      }
      EXPECT_EQ(complete, expectComplete) << text;
      faultedPasses += !complete;
    }
  }
  // Guards the test itself: without a faulted pass the NaN branch above would never have been
  // checked.
  EXPECT_GT(faultedPasses, 0);
}

TEST(ModelColumns, JacobianIsTheScalarGradientBitForBit) {
  const std::vector<double> x = Abscissas();
  // A pass over a subset of points where nothing faults, so that every formula is compared.
  const std::vector<double> positive(x.begin() + 175, x.begin() + 300);
  int completePasses = 0, failedPasses = 0;
  for (const char* text : kFormulas) {
    PreciseModel model(text);
    const int n = model.ParameterCount();
    for (const std::vector<double>* points : {&x, &positive}) {
      ModelColumns columns(model, *points);
      std::vector<double> values(points->size()), jacobian(points->size() * n);
      for (const auto& set : kParameterSets) {
        const std::span<const double> p(set.data(), n);
        const bool ok = columns.ValuesAndJacobian(p, values, jacobian);
        bool expectOk = true;
        std::vector<double> expectedValues(points->size()), expectedJacobian(jacobian.size());
        // Stops at the first point without a gradient, since a single one is enough to make the
        // whole pass fail and its output is then not compared.
        for (std::size_t i = 0; i < points->size() && expectOk; ++i) {
          expectOk = model.ValueAndGradient((*points)[i], p, expectedValues[i],
                                            std::span<double>(expectedJacobian).subspan(i * n, n));
        }
        ASSERT_EQ(ok, expectOk) << text << " over " << points->size()
                                << " points, p0 = " << (n == 0 ? 0.0 : p[0]);
        if (!ok) {
          ++failedPasses;
          continue;
        }
        ++completePasses;
        for (std::size_t i = 0; i < points->size(); ++i) {
          SCOPED_TRACE(std::string(text) + " at x = " + std::to_string((*points)[i]));
          EXPECT_TRUE(SameBits(values[i], expectedValues[i]));
          for (int k = 0; k < n; ++k) {
            // The Jacobian is stored row by row, one row per point and one column per parameter:
            // with n = 3, parameter 1 at point 2 is at 2 * 3 + 1 = 7.
            EXPECT_TRUE(SameDerivative(jacobian[i * n + k], expectedJacobian[i * n + k]))
                << "parameter " << model.ParameterNames()[k] << ": " << jacobian[i * n + k]
                << " vs " << expectedJacobian[i * n + k];
          }
        }
      }
    }
  }
  // Both outcomes must occur often enough, or the test could pass while comparing next to nothing.
  EXPECT_GT(completePasses, 40);
  EXPECT_GT(failedPasses, 10);
}

// sqrt(x) faults at -1 and b/x at 0, whatever a and b are, even when the parameter in front is 0.
// At x = 4 the value is 2a + b/4, which for the first set is 3 + 0.1875 = 3.1875, and it has to
// survive the faults of its neighbours.
TEST(ModelColumns, FaultsOfPartsWithoutParametersHoldForEveryParameterValue) {
  const std::vector<double> x = {-1.0, 0.0, 4.0};
  PreciseModel model("a*sqrt(x)+b/x");
  ModelColumns columns(model, x);
  std::vector<double> values(3), jacobian(6);
  for (const auto& set : kParameterSets) {
    EXPECT_FALSE(columns.Values(std::span<const double>(set.data(), 2), values));
    EXPECT_TRUE(std::isnan(values[0]));
    EXPECT_TRUE(std::isnan(values[1]));
    EXPECT_EQ(values[2], set[0] * 2 + set[1] / 4);
    EXPECT_FALSE(
        columns.ValuesAndJacobian(std::span<const double>(set.data(), 2), values, jacobian));
  }
}

}  // namespace
}  // namespace orvelle::refine
