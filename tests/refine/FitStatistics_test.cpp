/*
 * Compares the statistics of a model at given parameters with closed-form values, with those of an
 * equivalent full-rank formula, and with the batch's own computation. No fit is run: each test
 * supplies the parameters, and the results follow from the residuals and the Jacobian there.
 * Quantities that may be unknown are optionals, so a test that dereferences one relies on the data
 * fixing it; the reason for a missing one is given as text, in NoErrors for the whole fit or in
 * NotDetermined for one parameter.
 */
#include "refine/stats/FitStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ModelConveniences.h"
#include "refine/model/PreciseModel.h"
#include "refine/model/ResidualModel.h"

namespace orvelle::refine {
namespace {

// y = 1, 3, 2, 5, 4 at x = 0..4. In closed form: slope 4/5, intercept 7/5, RSS 18/5, TSS 10,
// s^2 = 6/5, se(slope) = sqrt(s^2 / Sxx) = sqrt(3)/5, se(intercept) = sqrt(s^2 (1/5 + 4/10)),
// corr = -xmean / sqrt(Sxx (1/5 + 4/10)) = -sqrt(2/3); t(0.975, 3) = 3.182446305284263.
const std::vector<double> kX = {0, 1, 2, 3, 4};
const std::vector<double> kY = {1, 3, 2, 5, 4};
// In the order in which a*x+b names its parameters: slope a first, then intercept b.
const std::vector<double> kLine = {0.8, 1.4};
constexpr double kT3 = 3.182446305284263;

TEST(FitStatistics, StraightLineMatchesTheClosedForm) {
  PreciseModel model("a*x+b");
  const FitStatistics s = testing::ComputeStatistics(model, {kX, kY}, kLine);
  // An empty text means that there is nothing to keep the errors from being computed.
  EXPECT_TRUE(s.NoErrors.empty());
  EXPECT_EQ(s.Points, 5);
  EXPECT_EQ(s.Dof, 3);
  // The line gives 1.4, 2.2, 3, 3.8, 4.6, so the residuals are 0.4, 0.8, 1, 1.2 and 0.6 in size,
  // and their squares add up to 3.6.
  EXPECT_NEAR(s.Rss, 3.6, 1e-14);
  EXPECT_NEAR(*s.Sigma, std::sqrt(1.2), 1e-14);
  // 1 - RSS/TSS = 1 - 3.6/10.
  EXPECT_NEAR(*s.RSquared, 0.64, 1e-14);
  // Each sum is divided by its degrees of freedom: 1 - (3.6/3)/(10/4) = 1 - 1.2/2.5.
  EXPECT_NEAR(*s.AdjustedRSquared, 0.52, 1e-14);
  EXPECT_NEAR(s.TQuantile, kT3, 1e-12);
  ASSERT_EQ(s.Errors.size(), 2u);
  EXPECT_NEAR(*s.Errors[0].StdError, std::sqrt(3.0) / 5, 1e-14);
  // The variance of the intercept is 1.2 * (1/5 + 4/10) = 0.72.
  EXPECT_NEAR(*s.Errors[1].StdError, std::sqrt(0.72), 1e-14);
  EXPECT_NEAR(s.Errors[0].Low, 0.8 - kT3 * std::sqrt(3.0) / 5, 1e-12);
  EXPECT_NEAR(s.Errors[0].High, 0.8 + kT3 * std::sqrt(3.0) / 5, 1e-12);
  EXPECT_NEAR(s.Correlation[0][1], -std::sqrt(2.0 / 3.0), 1e-14);
  EXPECT_NEAR(s.Correlation[1][0], -std::sqrt(2.0 / 3.0), 1e-14);
  EXPECT_NEAR(s.Correlation[0][0], 1.0, 1e-14);
  // The variance of the slope, s^2 / Sxx = 1.2/10.
  EXPECT_NEAR(s.Covariance[0][0], 0.12, 1e-14);
}

TEST(FitStatistics, ConfidenceBandOfTheLineMatchesTheClosedForm) {
  PreciseModel model("a*x+b");
  const FitStatistics s = testing::ComputeStatistics(model, {kX, kY}, kLine);
  // t * s * sqrt(1/N + (x - xmean)^2 / Sxx)
  for (double x : {-1.0, 1.5, 2.0, 6.0}) {
    // The band is narrowest at the mean x = 2, where the root is sqrt(0.24), and widens to
    // sqrt(2.16) at x = 6. Both -1 and 6 lie outside the data, so extrapolation is covered as
    // well.
    const double expected = kT3 * std::sqrt(1.2 * (0.2 + (x - 2) * (x - 2) / 10));
    EXPECT_NEAR(*testing::ConfidenceHalfWidth(model, s, kLine, x), expected, 1e-12 * expected) << x;
  }
}

TEST(FitStatistics, ParametersTheDataDoNotFixAreNotDetermined) {
  {
    // The derivatives by a and b are 0.5x and 2x, multiples of each other, so the Jacobian has
    // rank 1 and only the product a*b is fixed.
    PreciseModel model("a*b*x");
    const FitStatistics s =
        testing::ComputeStatistics(model, {kX, kY}, std::vector<double>{2, 0.5});
    ASSERT_EQ(s.Errors.size(), 2u);
    EXPECT_FALSE(s.Errors[0].StdError);
    EXPECT_FALSE(s.Errors[1].StdError);
    EXPECT_EQ(s.Errors[0].NotDetermined, "the data fix only a combination with b");
    EXPECT_EQ(s.Errors[1].NotDetermined, "the data fix only a combination with a");
    // Without standard errors there is no correlation to report, and NaN marks that.
    EXPECT_TRUE(std::isnan(s.Correlation[0][1]));
    // The curve at x = 1 moves with a and b, and no band is given, unlike in the next case.
    EXPECT_FALSE(testing::ConfidenceHalfWidth(model, s, std::vector<double>{2, 0.5}, 1.0));
  }
  {
    // The derivative by c is 0 at every point, so c adds nothing to the rank.
    PreciseModel model("a*x+b+c-c");
    const FitStatistics s =
        testing::ComputeStatistics(model, {kX, kY}, std::vector<double>{0.8, 1.4, 3});
    // c takes no degree of freedom: N - rank = 3, and a's error is the line's own.
    EXPECT_EQ(s.Rank, 2);
    EXPECT_EQ(s.Dof, 3);
    EXPECT_NEAR(*s.Errors[0].StdError, std::sqrt(3.0) / 5, 1e-14);
    EXPECT_TRUE(s.Errors[1].StdError);
    EXPECT_EQ(s.Errors[2].NotDetermined, "the model does not change with it at the used points");
    // The curve does not depend on c, so its band is still known.
    EXPECT_TRUE(testing::ConfidenceHalfWidth(model, s, std::vector<double>{0.8, 1.4, 3}, 1.0));
  }
  {
    // The derivatives by b, c and d are the constants 1, 1.4 and 1. The three share the one
    // intercept, 0.7*1 + 0.7*1 = 1.4, and the message for each must name the other two.
    PreciseModel model("a*x+b*c+d*c");
    const FitStatistics s =
        testing::ComputeStatistics(model, {kX, kY}, std::vector<double>{0.8, 0.7, 1, 0.7});
    EXPECT_TRUE(s.Errors[0].StdError);
    EXPECT_EQ(s.Errors[1].NotDetermined, "the data fix only a combination with c and d");
  }
}

// A formula with a redundant parameter gets the statistics of its full-rank form: s, R-squared
// adjusted, the t quantile and the errors of what the data fix all as for a*x+b.
TEST(FitStatistics, DegreesOfFreedomCountTheRankNotTheParameters) {
  // With a + b = 1.4 and c = 0.8 the redundant form draws the same line, so both have the same
  // residuals. Its slope comes third, which is why Errors[2] is compared with Errors[0] of the
  // line.
  PreciseModel line("a*x+b"), redundant("a+b+c*x");
  const FitStatistics full = testing::ComputeStatistics(line, {kX, kY}, kLine);
  const FitStatistics s =
      testing::ComputeStatistics(redundant, {kX, kY}, std::vector<double>{0.7, 0.7, 0.8});
  EXPECT_EQ(full.Rank, 2);
  EXPECT_EQ(s.Rank, 2);
  EXPECT_EQ(s.Parameters, 3);
  // 5 points less rank 2 leaves 3. Counting the 3 parameters would leave 2, and s^2 would come out
  // as 1.8 instead of 1.2.
  EXPECT_EQ(s.Dof, full.Dof);
  EXPECT_NEAR(*s.Sigma, *full.Sigma, 1e-15);
  EXPECT_NEAR(*s.AdjustedRSquared, *full.AdjustedRSquared, 1e-15);
  EXPECT_NEAR(s.TQuantile, kT3, 1e-12);
  EXPECT_NEAR(*s.Errors[2].StdError, *full.Errors[0].StdError, 1e-14);
  EXPECT_NEAR(s.Errors[2].High - s.Errors[2].Low, full.Errors[0].High - full.Errors[0].Low, 1e-13);
  EXPECT_FALSE(s.Errors[0].StdError);
  EXPECT_FALSE(s.Errors[1].StdError);
}

TEST(FitStatistics, NoErrorsWithoutMorePointsThanParameters) {
  PreciseModel model("a*x+b");
  // Both points lie on 2x + 1, so the RSS is exactly 0 and R-squared exactly 1. With N - p = 0
  // there is nothing to divide by for sigma or the adjusted R-squared, so these stay empty.
  const std::vector<double> x = {0, 1}, y = {1, 3};
  const FitStatistics s = testing::ComputeStatistics(model, {x, y}, std::vector<double>{2, 1});
  EXPECT_EQ(s.NoErrors, "N = 2 points for p = 2 parameters, N - p must be at least 1");
  EXPECT_TRUE(s.Errors.empty());
  EXPECT_FALSE(s.Sigma);
  EXPECT_EQ(*s.RSquared, 1.0);
  EXPECT_FALSE(s.AdjustedRSquared);
  EXPECT_FALSE(testing::ConfidenceHalfWidth(model, s, std::vector<double>{2, 1}, 0.5));
}

// The batch's statistics are ComputeStatistics' to rounding where the Jacobian is well
// conditioned, weighted or not, and its own where the SVD has to decide the rank.
TEST(FitStatistics, TheBatchsStatisticsAreTheFullOnes) {
  const std::vector<double> x = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const std::vector<double> y = {1.1, 2.9, 7.2, 9.8, 8.1, 5.2, 2.8, 1.2, 0.9, 1.1};
  const std::vector<double> sigma = {0.1, 0.2, 0.3, 0.2, 0.1, 0.1, 0.2, 0.3, 0.2, 0.1};
  struct Case {
    const char* formula;
    std::vector<double> p;
    // The flag redundant marks the case whose Jacobian is short of full rank; it selects the exact
    // comparison of the errors below.
    bool weighted, absolute, redundant;
  };
  const Case cases[] = {
      {"a*exp(0-sqr(x-b)/(2*sqr(c)))+d", {9, 3.4, 1.5, 1}, false, false, false},
      {"a*exp(0-sqr(x-b)/(2*sqr(c)))+d", {9, 3.4, 1.5, 1}, true, false, false},
      {"a*exp(0-sqr(x-b)/(2*sqr(c)))+d", {9, 3.4, 1.5, 1}, true, true, false},
      {"a*x+b", {0.1, 3}, false, false, false},
      {"a*b*x+c", {2, 0.5, 1}, false, false, true},
  };
  // One object serves all cases, though their degrees of freedom differ: 10 - 4 = 6 for the peak,
  // 10 - 2 = 8 for the two lines.
  TQuantiles quantiles;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.formula) + (c.weighted ? " weighted" : "") +
                 (c.absolute ? " absolute" : ""));
    const PreciseModel model(c.formula);
    // An empty sigma vector means an unweighted fit.
    ResidualModel residuals(model, {x, y, c.weighted ? sigma : std::vector<double>{}});
    const std::size_t n = x.size(), m = c.p.size();
    // The buffers are sized before the call: one residual per point and a Jacobian entry per point
    // and parameter, 10 and 40 for the peak. Both computations then read this same linearisation,
    // so a difference can come only from the statistics.
    Linearisation at{std::vector<double>(n), std::vector<double>(n * m)};
    ASSERT_TRUE(residuals.Residuals(c.p, at.Residuals, at.Jacobian));
    const std::vector<std::string> names = model.ParameterNames();
    const FitStatistics full = ComputeStatistics(residuals, names, c.p, at, c.absolute);
    const FitStatistics batch = BatchStatistics(residuals, names, c.p, at, c.absolute, quantiles);
    EXPECT_EQ(batch.Rank, full.Rank);
    EXPECT_EQ(batch.Dof, full.Dof);
    EXPECT_EQ(batch.Rss, full.Rss);
    EXPECT_EQ(batch.TQuantile, full.TQuantile);
    // Comparing the optionals themselves also covers a value that is missing on both sides.
    EXPECT_EQ(batch.Sigma, full.Sigma);
    EXPECT_EQ(batch.RSquared, full.RSquared);
    EXPECT_EQ(batch.ReducedChiSquare, full.ReducedChiSquare);
    EXPECT_EQ(batch.ChiSquareQ, full.ChiSquareQ);
    ASSERT_EQ(batch.Errors.size(), full.Errors.size());
    for (std::size_t k = 0; k < m; ++k) {
      EXPECT_EQ(batch.Errors[k].NotDetermined, full.Errors[k].NotDetermined) << k;
      // Must hold before the values are dereferenced below.
      ASSERT_EQ(batch.Errors[k].StdError.has_value(), full.Errors[k].StdError.has_value()) << k;
      if (c.redundant) {
        EXPECT_EQ(batch.Errors[k].StdError, full.Errors[k].StdError) << k;  // the SVD's own
      } else {
        // The tolerance is relative, as the batch may reach the same error by other arithmetic and
        // differ in the last digits.
        EXPECT_NEAR(*batch.Errors[k].StdError, *full.Errors[k].StdError,
                    1e-13 * *full.Errors[k].StdError)
            << k;
      }
      for (std::size_t j = 0; j < m; ++j) {
        const double expected = full.Correlation[k][j];
        // NaN compares unequal to everything, itself included, so an undetermined pair needs its
        // own check.
        if (std::isnan(expected)) {
          EXPECT_TRUE(std::isnan(batch.Correlation[k][j]));
        } else {
          EXPECT_NEAR(batch.Correlation[k][j], expected, 1e-13) << k << " " << j;
        }
      }
    }
  }
}

}  // namespace
}  // namespace orvelle::refine
