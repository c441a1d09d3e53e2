// The fit weighted by a sigma per point, against closed-form weighted least squares.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "refine/Solve.h"
#include "refine/local/Refinement.h"
#include "refine/model/ResidualModel.h"

namespace orvelle::refine {
namespace {

using Lines = std::vector<std::string>;

// Counts of a decaying source and their Poisson sigma sqrt(n), with a straight line through them.
const std::vector<double> kX = {1, 2, 3, 4, 5, 6, 7, 8};
// The counts are all positive, so the sigma taken from them are never zero and the weights
// 1/sigma^2 stay finite.
const std::vector<double> kY = {96, 88, 83, 71, 69, 58, 49, 44};
// Each weight comes out as 1/n, so the point with 44 counts weighs a little over twice the one
// with 96.
std::vector<double> RootCounts() {
  std::vector<double> sigma;
  for (const double y : kY) sigma.push_back(std::sqrt(y));
  return sigma;
}

// The weighted straight line y = a x + b in closed form, with both kinds of standard errors.
struct LineFit {
  // Here a is the slope and b the intercept, in the order of the fitted parameters 0 and 1.
  double a, b, chiSquare;
  double absoluteA, absoluteB;  // from (X^T W X)^-1 alone
  double relativeA, relativeB;  // scaled by chi-square / (N - 2)
};

// Solves the two normal equations from five weighted sums. The vectors must be equally long with
// nonzero sigma, hold at least two different x, and have more than two points, as the scale below
// divides by N - 2.
LineFit WeightedLine(const std::vector<double>& x, const std::vector<double>& y,
                     const std::vector<double>& sigma) {
  double s = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    // With sigma sqrt(n) the weight is 1/n, so w * y is 1 at each point and sy comes to 8 for the
    // eight counts.
    const double w = 1 / (sigma[i] * sigma[i]);
    s += w;
    sx += w * x[i];
    sy += w * y[i];
    sxx += w * x[i] * x[i];
    sxy += w * x[i] * y[i];
  }
  // The determinant of the normal matrix, zero when all x are equal. For x = 1..8 with unit
  // weights it is 8 * 204 - 36 * 36 = 336.
  const double delta = s * sxx - sx * sx;
  LineFit fit;
  fit.a = (s * sxy - sx * sy) / delta;
  fit.b = (sxx * sy - sx * sxy) / delta;
  fit.chiSquare = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    // The residual is divided by sigma before squaring, so the sum is chi-square and not the plain
    // sum of squares.
    const double r = (y[i] - fit.a * x[i] - fit.b) / sigma[i];
    fit.chiSquare += r * r;
  }
  // The inverse of the 2 x 2 normal matrix has s / delta and sxx / delta on its diagonal: the
  // variances of a and b when sigma are taken at face value.
  fit.absoluteA = std::sqrt(s / delta);
  fit.absoluteB = std::sqrt(sxx / delta);
  // The square root of the reduced chi-square. A common factor in all sigma cancels here, which is
  // what makes these errors relative.
  const double scale = std::sqrt(fit.chiSquare / (x.size() - 2));
  fit.relativeA = fit.absoluteA * scale;
  fit.relativeB = fit.absoluteB * scale;
  return fit;
}

// Builds a problem with every point marked used. An empty sigma vector gives points without a
// sigma, hence an unweighted fit; otherwise it needs one entry per point.
FitProblem Problem(const std::string& formula, const std::vector<double>& x,
                   const std::vector<double>& y, const std::vector<double>& sigma,
                   std::vector<ParameterSpec> parameters) {
  FitProblem problem{formula, {}, std::move(parameters)};
  for (std::size_t i = 0; i < x.size(); ++i) {
    problem.Data.Add(x[i], y[i], true, sigma.empty() ? std::nullopt : std::optional(sigma[i]));
  }
  return problem;
}

// Fits kX and kY from a = b = 1. The parameters are listed as a, b, so index 0 of the results is
// the slope. The global search is off unless asked for.
FitSummary SolveLine(const std::vector<double>& sigma, bool absolute, bool global = false) {
  FitOptions options;
  options.SearchGlobally = global;
  options.AbsoluteSigma = absolute;
  return Solve(Problem("a*x+b", kX, kY, sigma, {{"a", 1}, {"b", 1}}), options);
}

// The upper tail of chi-square with 6 degrees of freedom, in closed form.
double ChiSquareQ6(double chi2) {
  // For an even number of degrees 2m the tail is exp(-h) times the first m terms of the series of
  // exp(h), here three. With chi2 = 6, h is 3 and the result is exp(-3) * 8.5, about 0.42.
  const double h = chi2 / 2;
  return std::exp(-h) * (1 + h + h * h / 2);
}

// Runs all four pairs of sigma mode and search. The parameters and chi-square must be the same in
// each, and only the errors, the interval and Q may depend on the mode.
TEST(WeightedFit, StraightLineMatchesClosedFormInBothKindsOfErrors) {
  const LineFit expected = WeightedLine(kX, kY, RootCounts());
  for (const bool absolute : {false, true}) {
    for (const bool global : {false, true}) {
      SCOPED_TRACE(std::string(absolute ? "absolute" : "relative") + (global ? ", global" : ""));
      const FitSummary s = SolveLine(RootCounts(), absolute, global);
      ASSERT_EQ(s.Refined.Result.Status, RefineStatus::Converged);
      // The statistics are optional, so this must hold before they are dereferenced below.
      ASSERT_TRUE(s.Refined.Statistics);
      const FitStatistics& st = *s.Refined.Statistics;
      const std::vector<double>& p = s.Refined.Result.Parameters;
      EXPECT_NEAR(p[0], expected.a, 1e-10 * std::fabs(expected.a));
      EXPECT_NEAR(p[1], expected.b, 1e-10 * std::fabs(expected.b));
      EXPECT_TRUE(st.Weighted);
      EXPECT_EQ(st.AbsoluteSigma, absolute);
      // In a weighted fit Rss holds chi-square, the sum of squared residuals over sigma.
      EXPECT_NEAR(st.Rss, expected.chiSquare, 1e-10 * expected.chiSquare);
      ASSERT_TRUE(st.ReducedChiSquare);
      // Eight points less two parameters leave 6 degrees of freedom.
      EXPECT_NEAR(*st.ReducedChiSquare, expected.chiSquare / 6, 1e-10 * expected.chiSquare);
      ASSERT_TRUE(st.Errors[0].StdError && st.Errors[1].StdError);
      const double errorA = absolute ? expected.absoluteA : expected.relativeA;
      const double errorB = absolute ? expected.absoluteB : expected.relativeB;
      EXPECT_NEAR(*st.Errors[0].StdError, errorA, 1e-9 * errorA);
      EXPECT_NEAR(*st.Errors[1].StdError, errorB, 1e-9 * errorB);
      // Relative sigma: Student's t with N - p = 6; absolute: the normal quantile.
      const double quantile = absolute ? 1.959963984540054 : 2.446911851144969;
      EXPECT_NEAR(st.Errors[0].High - p[0], quantile * *st.Errors[0].StdError, 1e-12);
      // Q judges the size of chi-square, which means something only when the scale of sigma is
      // known, so relative sigma give none.
      EXPECT_EQ(st.ChiSquareQ.has_value(), absolute);
      if (absolute) {
        EXPECT_NEAR(*st.ChiSquareQ, ChiSquareQ6(expected.chiSquare), 1e-12);
      }
      // The comparison is exact: the summary returns the sigma as given, neither rescaled nor
      // rounded.
      EXPECT_EQ(s.Sigma, RootCounts());
    }
  }
}

TEST(WeightedFit, WeightsChangeTheAnswer) {
  // A wild point with a large sigma: the weighted line follows the others, the plain one bends.
  std::vector<double> y = kY, sigma(kX.size(), 1.0);
  y[6] = 120;
  // The weight of this point falls to 1/10000 against 1 for the others, so its jump from 49 to 120
  // hardly moves the line.
  sigma[6] = 100;
  const FitSummary weighted =
      Solve(Problem("a*x+b", kX, y, sigma, {{"a", 1}, {"b", 1}}), FitOptions{});
  const FitSummary plain = Solve(Problem("a*x+b", kX, y, {}, {{"a", 1}, {"b", 1}}), FitOptions{});
  const LineFit expected = WeightedLine(kX, y, sigma);
  const double a = weighted.Refined.Result.Parameters[0];
  EXPECT_NEAR(a, expected.a, 1e-10 * std::fabs(expected.a));
  EXPECT_LT(a, -7);                                     // the decay of the other points
  // With equal weights the slope is -140.5 / 42, about -3.35, where the untouched counts would
  // give -318 / 42, about -7.57.
  EXPECT_GT(plain.Refined.Result.Parameters[0], -3.5);  // the wild point pulls it up
  EXPECT_FALSE(plain.Refined.Statistics->Weighted);
  EXPECT_TRUE(plain.Sigma.empty());
}

// A common sigma of 3 divides chi-square by 9 and multiplies the inverse normal matrix by 9, so
// the relative errors keep their values.
TEST(WeightedFit, EqualSigmaGiveTheUnweightedFitAndRelativeErrors) {
  const FitSummary plain = SolveLine({}, false);
  for (const double each : {1.0, 3.0, 0.01}) {
    SCOPED_TRACE(each);
    const FitSummary weighted = SolveLine(std::vector<double>(kX.size(), each), false);
    const FitStatistics& w = *weighted.Refined.Statistics;
    const FitStatistics& u = *plain.Refined.Statistics;
    for (int k = 0; k < 2; ++k) {
      const double value = plain.Refined.Result.Parameters[k];
      EXPECT_NEAR(weighted.Refined.Result.Parameters[k], value, 1e-12 * std::fabs(value)) << k;
      EXPECT_NEAR(*w.Errors[k].StdError, *u.Errors[k].StdError, 1e-10 * *u.Errors[k].StdError);
    }
    // Rss itself does change with sigma, and multiplying by sigma squared brings back the
    // unweighted sum.
    EXPECT_NEAR(w.Rss * each * each, u.Rss, 1e-10 * u.Rss);
    EXPECT_DOUBLE_EQ(*w.RSquared, *u.RSquared);
    // A common weight cancels between the residual and total sums, so the weighted figure meets
    // the plain one.
    EXPECT_NEAR(*w.WeightedRSquared, *u.RSquared, 1e-12);
  }
}

TEST(WeightedFit, NonlinearGlobalSearchFindsTheWeightedMinimum) {
  // Counts growing as a exp(b x), sigma sqrt(n): the search from a far start and the local fit
  // from the answer agree, and the weighted answer differs from the plain one.
  const std::vector<double> y = {12, 25, 48, 90, 170, 330, 640, 1290};
  std::vector<double> sigma;
  for (const double v : y) sigma.push_back(std::sqrt(v));
  // The start b = -3 has the wrong sign for growing counts, whose b is near 0.67.
  const FitSummary found =
      Solve(Problem("a*exp(b*x)", kX, y, sigma, {{"a", 1}, {"b", -3}}), FitOptions{});
  // Makes sure that a global search ran, or the agreement below would say nothing about it.
  ASSERT_TRUE(found.Global);
  FitOptions local;
  local.SearchGlobally = false;
  const FitSummary near =
      Solve(Problem("a*exp(b*x)", kX, y, sigma, {{"a", 6.1}, {"b", 0.67}}), local);
  const FitSummary plain =
      Solve(Problem("a*exp(b*x)", kX, y, {}, {{"a", 6.1}, {"b", 0.67}}), local);
  for (int k = 0; k < 2; ++k) {
    const double value = near.Refined.Result.Parameters[k];
    EXPECT_NEAR(found.Refined.Result.Parameters[k], value, 1e-8 * std::fabs(value)) << k;
    // The weighted and plain answers must differ by more than 0.1% in both parameters; otherwise a
    // search that ignored sigma could pass.
    EXPECT_GT(std::fabs(plain.Refined.Result.Parameters[k] - value), 1e-3 * std::fabs(value));
  }
}

// Compares two models that differ only in sigma, entry by entry, at a fixed point p rather than at
// a fitted one.
TEST(WeightedFit, ResidualModelDividesResidualsAndJacobianRowsBySigma) {
  const std::vector<double> x = {0, 1, 2, 3}, y = {1, 2, 2, 5}, sigma = {0.5, 1, 2, 4};
  const PreciseModel formula("a*exp(b*x)");
  ResidualModel plain(formula, {x, y});
  ResidualModel weighted(formula, {x, y, sigma});
  EXPECT_FALSE(plain.Weighted());
  EXPECT_TRUE(weighted.Weighted());
  const std::vector<double> p = {1.5, 0.3};
  // The Jacobian is stored by rows, two entries per point: 2 * i for a and 2 * i + 1 for b.
  std::vector<double> r(4), rw(4), j(8), jw(8), values(4);
  ASSERT_TRUE(plain.Residuals(p, r, j));
  ASSERT_TRUE(weighted.Residuals(p, rw, jw));
  double chi2 = 0;
  for (int i = 0; i < 4; ++i) {
    // The sigma 0.5, 1, 2, 4 scale the rows by 2, 1, 1/2 and 1/4, all exact in binary.
    EXPECT_DOUBLE_EQ(rw[i], r[i] / sigma[i]) << i;
    EXPECT_DOUBLE_EQ(jw[2 * i], j[2 * i] / sigma[i]) << i;
    EXPECT_DOUBLE_EQ(jw[2 * i + 1], j[2 * i + 1] / sigma[i]) << i;
    chi2 += rw[i] * rw[i];
  }
  EXPECT_DOUBLE_EQ(weighted.Rss(p, values), chi2);
  // Values stay the model's own.
  std::vector<double> f(4), fw(4);
  ASSERT_TRUE(plain.Values(p, f));
  ASSERT_TRUE(weighted.Values(p, fw));
  EXPECT_EQ(f, fw);
  // About the weighted mean: weights 4, 1, 1/4, 1/16.
  const double w[] = {4, 1, 0.25, 0.0625};
  double sw = 0, swy = 0;
  // The sums are 5.3125 and 6.8125, a weighted mean of about 1.28 where the plain mean of y is
  // 2.5.
  for (int i = 0; i < 4; ++i) sw += w[i], swy += w[i] * y[i];
  double tss = 0;
  for (int i = 0; i < 4; ++i) tss += w[i] * (y[i] - swy / sw) * (y[i] - swy / sw);
  EXPECT_NEAR(weighted.TotalSumOfSquares(), tss, 1e-12 * tss);
  // A thinned copy keeps each point's sigma.
  ResidualModel thinned = weighted.Thinned(2);
  // A stride of 2 keeps points 0 and 2 of the four.
  ASSERT_EQ(thinned.PointCount(), 2);
  std::vector<double> rt(2);
  ASSERT_TRUE(thinned.Residuals(p, rt));
  EXPECT_EQ(rt[0], rw[0]);
  // Point 2 must still be divided by its own sigma 2; taking sigma by the new position 1 would
  // divide by 1.
  EXPECT_EQ(rt[1], rw[2]);
}

TEST(WeightedFit, AUsedPointWithoutSigmaFailsTheRefinement) {
  FitProblem problem = Problem("a*x+b", kX, kY, RootCounts(), {{"a", 1}, {"b", 1}});
  // NaN marks a missing sigma in the column.
  problem.Data.Sigma[3] = std::nan("");
  const FitSummary s = Solve(problem, FitOptions{});
  EXPECT_EQ(s.Refined.Result.Status, RefineStatus::Failed);
  // The message counts points from 1, so index 3 is point 4.
  EXPECT_EQ(s.Refined.Result.Reason, "used point 4 has no sigma");
  EXPECT_TRUE(s.X.empty());
  // Left out, it is no matter; and no used sigma at all is an unweighted fit.
  problem.Data.Used[3] = false;
  EXPECT_EQ(Solve(problem, FitOptions{}).Refined.Result.Status, RefineStatus::Converged);
  // Point 3 stays left out, so this fit runs on seven points without any weights.
  problem.Data.Sigma.assign(kX.size(), std::nan(""));
  const FitSummary unweighted = Solve(problem, FitOptions{});
  EXPECT_FALSE(unweighted.Refined.Statistics->Weighted);
}

TEST(WeightedFit, ReportGivesTheWeightedFigures) {
  const Lines relative = RefinementReportLines(SolveLine(RootCounts(), false).Refined);
  const Lines absolute = RefinementReportLines(SolveLine(RootCounts(), true).Refined);
  // Checked first, since the lines are indexed up to 3 below.
  ASSERT_EQ(relative.size(), 7u);
  ASSERT_EQ(absolute.size(), 7u);
  EXPECT_EQ(relative[1],
            "    Weighted by 1/sigma^2, sigma relative: errors scaled by the reduced chi-square");
  EXPECT_EQ(absolute[1],
            "    Weighted by 1/sigma^2, sigma absolute: errors from sigma alone, normal quantile");
  // A result of 0 from rfind with position 0 means that the line begins with this text.
  EXPECT_EQ(relative[2].rfind("    chi-square = ", 0), 0u);
  EXPECT_NE(relative[2].find("   reduced chi-square = "), std::string::npos);
  EXPECT_NE(relative[2].find("   N = 8   N - p = 6"), std::string::npos);
  EXPECT_EQ(relative[2].find("Q ="), std::string::npos);
  // The mode does not touch the chi-square figures: the absolute line repeats the relative one
  // whole and then adds Q.
  EXPECT_EQ(absolute[2].rfind(relative[2], 0), 0u);
  EXPECT_EQ(absolute[2].substr(relative[2].size(), 7), "   Q = ");
  EXPECT_EQ(relative[3].rfind("    R-squared = ", 0), 0u);
  EXPECT_NE(relative[3].find("   Weighted R-squared = "), std::string::npos);
}

}  // namespace
}  // namespace orvelle::refine
