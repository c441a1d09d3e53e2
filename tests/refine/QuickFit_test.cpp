#include "refine/local/QuickFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "ReferenceProblems.h"
#include "refine/local/LeastSquares.h"
#include "refine/model/PreciseModel.h"

namespace orvelle::refine {
namespace {

RefineOptions AsAfterSearch() {
  RefineOptions options;
  options.ParameterTolerance = kStepToleranceAfterSearch;
  return options;
}

// From starts 1% off the certified values, the quick fit ends where the full one does: at the
// same RSS to rounding and the certified digits, in fewer passes; or it leaves the problem to it.
TEST(QuickFit, EndsWhereTheFullFitEndsOnTheReferenceProblems) {
  int quick = 0;
  for (const testing::ReferenceProblem& problem : testing::NistProblems()) {
    SCOPED_TRACE(problem.Name);
    PreciseModel model(problem.Formula);
    ResidualModel residuals(model, {problem.X, problem.Y});
    std::vector<double> start = problem.Certified;
    for (std::size_t k = 0; k < start.size(); ++k) start[k] *= k % 2 ? 0.99 : 1.01;
    const RefineResult full = RefineLeastSquares(residuals, start, AsAfterSearch());
    const std::optional<RefineResult> fast = QuickLeastSquares(residuals, start, 500);
    if (!fast) continue;
    ++quick;
    EXPECT_EQ(fast->Status, RefineStatus::Converged);
    EXPECT_NEAR(fast->Rss, full.Rss, 1e-12 * full.Rss);
    EXPECT_GE(testing::CorrectDigits(problem, fast->Parameters),
              std::min(testing::CorrectDigits(problem, full.Parameters), 9.0) - 0.5);
    EXPECT_LT(fast->Evaluations, full.Evaluations);
    // The statistics need the residuals and the Jacobian where it ended.
    ASSERT_EQ(fast->AtParameters.Residuals.size(), problem.X.size());
    std::vector<double> r(problem.X.size());
    residuals.Residuals(fast->Parameters, r);
    EXPECT_EQ(fast->AtParameters.Residuals, r);
  }
  EXPECT_GE(quick, 10);
}

// Peaks after the public Gpufit benchmark, parameters and starts within 10%: every one is fitted
// quickly, to the full fit's RSS and its parameters to the digits that RSS fixes.
TEST(QuickFit, FitsEveryPeakFromGoodStarts) {
  PreciseModel model("a*exp(-sqr(x-b)/(2*sqr(c)))+d");
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> spread(0.9, 1.1);
  std::normal_distribution<double> noise(0, 29.2);
  std::vector<double> x(20);
  for (int i = 0; i < 20; ++i) x[i] = i;
  for (int fit = 0; fit < 300; ++fit) {
    const double truth[] = {500 * spread(random), 9.5 * spread(random), 3.4 * spread(random),
                            10 * spread(random)};
    std::vector<double> start, y;
    for (const double t : truth) start.push_back(t * spread(random));
    for (const double xi : x) {
      const double u = (xi - truth[1]) / truth[2];
      y.push_back(truth[0] * std::exp(-u * u / 2) + truth[3] + noise(random));
    }
    ResidualModel residuals(model, {x, y});
    const RefineResult full = RefineLeastSquares(residuals, start, AsAfterSearch());
    const std::optional<RefineResult> fast = QuickLeastSquares(residuals, start, 500);
    ASSERT_TRUE(fast) << fit;
    EXPECT_NEAR(fast->Rss, full.Rss, 1e-13 * full.Rss) << fit;
    for (std::size_t k = 0; k < start.size(); ++k) {
      EXPECT_NEAR(fast->Parameters[k], full.Parameters[k], 1e-6 * std::fabs(full.Parameters[k]))
          << fit << " " << k;
    }
  }
}

TEST(QuickFit, LeavesToTheFullFitWhatItCannotBeSureOf) {
  struct Case {
    const char* name;
    const char* formula;
    std::vector<double> x, y, start;
  };
  const Case cases[] = {
      {"faults at the start", "a*sqrt(x-b)", {1, 2, 3, 4}, {1, 1.4, 1.7, 2}, {1, 5}},
      {"fewer points than parameters", "a*x+b+c*sqr(x)", {1, 2}, {3, 5}, {1, 1, 1}},
      {"parameters the data tie", "a*b*x", {1, 2, 3}, {2, 4.1, 5.9}, {1, 1}},
      {"no parameters", "2*x", {1, 2, 3}, {2, 4, 6}, {}},
      {"no convergence in 2 iterations", "a*exp(-b*x)", {0, 1, 2, 3, 4}, {5, 3, 1.8, 1.1, 0.7},
       {1, 2}},
  };
  for (const Case& c : cases) {
    PreciseModel model(c.formula);
    ResidualModel residuals(model, {c.x, c.y});
    EXPECT_FALSE(QuickLeastSquares(residuals, c.start, 2)) << c.name;
  }
}

}  // namespace
}  // namespace orvelle::refine
