// NIST StRD nonlinear regression problems solved with no starting values: every parameter starts
// at 1, the global search on the refinement's evaluator and local fit gives the start, and the
// refinement from there, as in a run, must reach the certified values.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "ModelConveniences.h"
#include "ReferenceProblems.h"

namespace orvelle::refine {
namespace {

TEST(GlobalNist, SolvesReferenceProblemsWithoutStartingValues) {
  std::vector<double> worstDigits;
  for (const testing::ReferenceProblem& problem : testing::NistProblems()) {
    const std::vector<double> start(problem.Certified.size(), 1.0);
    const auto began = std::chrono::steady_clock::now();
    const GlobalResult found =
        testing::GlobalStart(problem.Formula, {problem.X, problem.Y}, start, {});
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    PreciseModel model(problem.Formula);
    RefineOptions options;
    options.RssTolerance = kRoundingRss;  // its start is a minimum to rounding
    const RefineResult refined =
        testing::RefineLeastSquares(model, {problem.X, problem.Y}, found.Parameters, options);
    const double digits = testing::CorrectDigits(problem, refined.Parameters);
    std::printf("%-9s %5.1f digits (%4.1f from the search alone) %6.3f s  %s\n",
                problem.Name.c_str(), digits, testing::CorrectDigits(problem, found.Parameters),
                seconds, GlobalSummaryLine(found.Summary).c_str());
    EXPECT_GE(digits, 8) << problem.Name;
    worstDigits.push_back(digits);
  }
  std::sort(worstDigits.begin(), worstDigits.end());
  const std::size_t n = worstDigits.size();
  const double median = (worstDigits[(n - 1) / 2] + worstDigits[n / 2]) / 2;
  std::printf("median %.1f digits over %zu problems\n", median, n);
  EXPECT_GE(median, 10);
}

}  // namespace
}  // namespace orvelle::refine
