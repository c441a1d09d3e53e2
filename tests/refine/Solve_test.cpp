#include "refine/Solve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace orvelle::refine {
namespace {

// y = 2 x + 1 at x = 0..5, with an unused outlier at x = 2.5.
FitProblem LineProblem() {
  FitProblem problem{"a*x+b", {}, {{"a", 1}, {"b", 1}}};
  for (int i = 0; i < 6; ++i) problem.Data.Add(i, 2 * i + 1 + (i % 2 ? 0.1 : -0.1), true);
  problem.Data.Add(2.5, 100, false);
  return problem;
}

TEST(Solve, FitsTheUsedPointsAndKeepsTheirResiduals) {
  const FitSummary s = Solve(LineProblem(), {});
  EXPECT_EQ(s.Refined.Result.Status, RefineStatus::Converged);
  ASSERT_TRUE(s.Refined.Statistics);
  EXPECT_EQ(s.Refined.Statistics->Points, 6);  // the unused outlier is left out
  ASSERT_EQ(s.X.size(), 6u);
  ASSERT_EQ(s.Residuals.size(), 6u);
  const std::vector<double>& p = s.Refined.Result.Parameters;
  double rss = 0;
  for (std::size_t i = 0; i < s.X.size(); ++i) {
    EXPECT_DOUBLE_EQ(s.Fitted[i], p[0] * s.X[i] + p[1]) << i;
    EXPECT_DOUBLE_EQ(s.Residuals[i], s.Y[i] - s.Fitted[i]) << i;
    rss += s.Residuals[i] * s.Residuals[i];
  }
  EXPECT_NEAR(rss, s.Refined.Result.Rss, 1e-15);
  // The global search ran from the given values: its line first, then the section.
  ASSERT_TRUE(s.Global);
  ASSERT_GE(s.ReportLines.size(), 2u);
  EXPECT_EQ(s.ReportLines[0], GlobalSummaryLine(*s.Global));
  EXPECT_EQ(s.ReportLines[1].rfind("Least squares refinement: converged", 0), 0u);
}

TEST(Solve, WithoutTheGlobalSearchStartsFromTheGivenValues) {
  FitOptions options;
  options.SearchGlobally = false;
  std::vector<SolveStage> stages;
  options.Progress = [&](const SolveProgress& now) { stages.push_back(now.Stage); };
  const FitSummary s = Solve(LineProblem(), options);
  EXPECT_FALSE(s.Global);
  EXPECT_EQ(s.Refined.Result.Status, RefineStatus::Converged);
  ASSERT_FALSE(stages.empty());
  for (const SolveStage stage : stages) EXPECT_EQ(stage, SolveStage::LocalFit);
}

TEST(Solve, RefusalsAndSkipsAreSummariesNotExceptions) {
  struct Case {
    const char* formula;
    std::vector<ParameterSpec> parameters;
    const char* reasonStart;
  };
  const Case cases[] = {
      {"a*", {{"a", 1}}, ""},                                    // the formula's own refusal
      {"a*x+b", {{"a", 1}}, "the starting values do not match"},  // a parameter missing
  };
  for (const Case& c : cases) {
    FitProblem problem = LineProblem();
    problem.Formula = c.formula;
    problem.Parameters = c.parameters;
    const FitSummary s = Solve(problem, {});
    EXPECT_EQ(s.Refined.Result.Status, RefineStatus::Failed) << c.formula;
    EXPECT_FALSE(s.Refined.Result.Reason.empty()) << c.formula;
    EXPECT_EQ(s.Refined.Result.Reason.rfind(c.reasonStart, 0), 0u) << s.Refined.Result.Reason;
    EXPECT_FALSE(s.Refined.Statistics) << c.formula;
    EXPECT_TRUE(s.Residuals.empty()) << c.formula;
    ASSERT_FALSE(s.ReportLines.empty());
    EXPECT_EQ(s.ReportLines.back().rfind("Least squares refinement: failed, ", 0), 0u);
  }
  const FitSummary skipped = SkipSolve(LineProblem(), kLeastSquaresOnly);
  EXPECT_EQ(skipped.Refined.Result.Status, RefineStatus::Skipped);
  EXPECT_EQ(skipped.ReportLines,
            (std::vector<std::string>{std::string("Least squares refinement: skipped, ") +
                                      kLeastSquaresOnly}));
}

// sin(a*x) with a = 2 at x = 0, 0.25, ..., 20, from a = 2.6: a valley of its own.
FitProblem FrequencyProblem() {
  FitProblem problem{"sin(a*x)", {}, {{"a", 2.6}}};
  for (int i = 0; i <= 80; ++i) problem.Data.Add(i / 4.0, std::sin(2 * (i / 4.0)), true);
  return problem;
}

TEST(Solve, KeepsTheLowestRssOfEveryStartAndSaysWhichWon) {
  FitOptions options;
  options.SearchGlobally = false;
  options.StartName = "the search's values";
  options.OtherStarts = {{"a wrong count", {1, 2}}, {"the starting values", {2.1}}};
  const FitSummary s = Solve(FrequencyProblem(), options);
  EXPECT_EQ(s.Refined.Result.Status, RefineStatus::Converged);
  EXPECT_NEAR(s.Refined.Result.Parameters[0], 2, 1e-12);
  EXPECT_EQ(s.BestStart, "the starting values");
  ASSERT_EQ(s.ReportLines.size(), 6u);
  EXPECT_TRUE(
      s.ReportLines[0].starts_with("Refined from the best of 2 starts: the starting values (RSS "))
      << s.ReportLines[0];
  EXPECT_NE(s.ReportLines[0].find("; the search's values RSS "), std::string::npos);
  EXPECT_TRUE(s.ReportLines[1].starts_with("Least squares refinement: converged"));
  // The fitted values and residuals are the winner's.
  EXPECT_NEAR(s.Fitted[5], std::sin(2 * 1.25), 1e-12);

  // A start in the same valley ties, and the earlier keeps it; the same start again is no
  // second start at all.
  options.OtherStarts = {{"the starting values", {2.55}}};
  const FitSummary tie = Solve(FrequencyProblem(), options);
  EXPECT_EQ(tie.BestStart, "the search's values");
  options.OtherStarts = {{"the starting values", {2.6}}};
  const FitSummary same = Solve(FrequencyProblem(), options);
  EXPECT_TRUE(same.BestStart.empty());
  EXPECT_TRUE(same.ReportLines[0].starts_with("Least squares refinement:"));
}

// (exp(-a*x)-exp(-b*x))/(b-a) from a = b divides 0 by 0 at every point: the start is moved by a
// relative 1e-9, with or without the global search, and the fit goes on from there.
TEST(Solve, AStartWhereTheModelFaultsIsMovedToAFinitePoint) {
  FitProblem problem{"(exp(-a*x)-exp(-b*x))/(b-a)", {}, {{"a", 1}, {"b", 1}}};
  for (int i = 1; i <= 40; ++i) {
    const double x = i / 2.0;
    problem.Data.Add(x, (std::exp(-0.3 * x) - std::exp(-1.2 * x)) / 0.9, true);
  }
  for (const bool global : {false, true}) {
    FitOptions options;
    options.SearchGlobally = global;
    const FitSummary s = Solve(problem, options);
    ASSERT_EQ(s.Refined.Result.Status, RefineStatus::Converged) << global;
    std::vector<double> rates = s.Refined.Result.Parameters;
    std::sort(rates.begin(), rates.end());
    EXPECT_NEAR(rates[0], 0.3, 1e-8) << global;
    EXPECT_NEAR(rates[1], 1.2, 1e-8) << global;
  }
}

TEST(Solve, TheCurveAndItsBandAtAnyAbscissa) {
  const FitSummary s = Solve(LineProblem(), {});
  FittedCurve curve(s.Refined);
  ASSERT_TRUE(curve.HasBand());
  const std::vector<double> x = {-1, 2.5, 7};
  const auto all = curve.AtAll(x);
  ASSERT_TRUE(all);
  for (std::size_t i = 0; i < x.size(); ++i) {
    const CurvePoint one = curve.At(x[i]);
    EXPECT_EQ((*all)[i].Y, one.Y) << i;
    EXPECT_EQ((*all)[i].HalfWidth, one.HalfWidth) << i;
    ASSERT_TRUE(one.HalfWidth);
    EXPECT_GT(*one.HalfWidth, 0);
  }
  // The band is narrowest near the middle of the data.
  EXPECT_LT(*curve.At(2.5).HalfWidth, *curve.At(-1).HalfWidth);
}

}  // namespace
}  // namespace orvelle::refine
