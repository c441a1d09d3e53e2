/*
 * Pins the wording, order and number format of the least-squares report. A test runs Refine on a
 * few points, hands the Refinement to RefinementReportLines and compares whole lines or fixed
 * columns in them. Position carries meaning: status first, then the RSS and R-squared lines, then
 * a warning or a note on absent errors if there is one, then the heading and the parameters. A
 * skipped or failed refinement ends after its status line.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "refine/local/Refinement.h"

namespace orvelle::refine {
namespace {

using Lines = std::vector<std::string>;

// By hand for a line: the means are 2 and 3, Sxx = 10, Sxy = 8 and Syy = 10, so the slope is 0.8,
// the intercept 3 - 0.8*2 = 1.4 and the RSS 10 - 8*8/10 = 3.6.
const std::vector<double> kX = {0, 1, 2, 3, 4};
const std::vector<double> kY = {1, 3, 2, 5, 4};

// Takes the counts from the result itself, so the expected text does not depend on how many passes
// the solver needs. It writes the plural, which suits only counts other than one.
std::string Counts(const RefineResult& r) {
  return std::to_string(r.Iterations) + " iterations, " + std::to_string(r.Evaluations) +
         " evaluations";
}

TEST(RefineReport, ConvergedLineFitInTheReportsNumberFormat) {
  // The two-letter name makes the report pad 'a' so that the equals signs line up. With N - p = 3,
  // s is sqrt(3.6/3) = 1.095 and the adjusted R-squared is 1 - (3.6/3)/(10/4) = 0.52.
  const Refinement r = Refine("a*x+bb", {kX, kY}, std::vector<double>{1, 1}, {});
  EXPECT_EQ(RefinementReportLines(r),
            (Lines{"Least squares refinement: converged after " + Counts(r.Result),
                   "    RSS =  3.60000000000000E+0000   s =  1.10E+0000   N = 5   N - p = 3",
                   "    R-squared = 0.640000   Adjusted R-squared = 0.520000",
                   "Refined parameters (value, standard error, 95% confidence interval):",
                   "a  =  8.00000000000000E-0001  \u00b1 3.46E-0001  [-3.02432E-0001 ..  "
                   "1.90243E+0000 ]",
                   "bb =  1.40000000000000E+0000  \u00b1 8.49E-0001  [-1.30040E+0000 ..  "
                   "4.10040E+0000 ]"}));
}

TEST(RefineReport, ParametersNotDeterminedSayWhy) {
  const Refinement r = Refine("a*b*x", {kX, kY}, std::vector<double>{1, 1}, {});
  const Lines lines = RefinementReportLines(r);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[4].substr(0, 5), "a =  ");
  // Five characters of name and equals sign plus the 22 of the number make column 27, where the
  // error and interval would otherwise begin.
  EXPECT_EQ(lines[4].substr(27), "  not determined: the data fix only a combination with b");
  EXPECT_EQ(lines[5].substr(27), "  not determined: the data fix only a combination with a");
}

TEST(RefineReport, RankBelowTheParametersCountsTheDegreesOfFreedom) {
  const Refinement r = Refine("a*b*x", {kX, kY}, std::vector<double>{1, 1}, {});
  const Lines lines = RefinementReportLines(r);
  ASSERT_GE(lines.size(), 2u);
  // Only the product a*b acts on the curve, so the two Jacobian columns are proportional and the
  // rank is 1: 5 - 1 = 4 degrees of freedom, not 5 - 2 = 3.
  EXPECT_EQ(lines[1].substr(lines[1].find("   N = ")), "   N = 5   N - rank = 4 (rank 1 < p = 2)");
}

// a*exp(b*x)+c on a nearly straight line: the best fit trades a and c off along a valley where
// b goes to 0 (an amplitude of 61 against errors of 90): a warning names them, and only there.
TEST(RefineReport, PoorlyDeterminedParametersGetAWarning) {
  const std::vector<double> x = {1, 2, 3, 4, 5, 6, 7}, y = {1.1, 1.9, 3.05, 4.0, 4.9, 6.1, 7.0};
  const Refinement r = Refine("a*exp(b*x)+c", {x, y}, std::vector<double>{1, 0.1, 0}, {});
  ASSERT_EQ(r.Result.Status, RefineStatus::Converged);
  EXPECT_GT(*r.Statistics->Errors[0].StdError, r.Result.Parameters[0]);
  EXPECT_EQ(PoorlyDeterminedNames(r), (Lines{"a", "b", "c"}));
  const Lines lines = RefinementReportLines(r);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[3],
            "    Warning: a, b and c are poorly determined (standard error above the value, "
            "correlation above 0.99): the fit may be near a degenerate limit of the model");
  // A line whose intercept is small against its error is no degenerate fit.
  const std::vector<double> through = {0.1, 2.0, 3.9, 6.1, 8.0};
  const Refinement line = Refine("a*x+b", {kX, through}, std::vector<double>{1, 1}, {});
  // The intercept is 0.04 with an error of about 0.073, yet its correlation with the slope is only
  // about -0.82, short of the 0.99 the warning speaks of. A large relative error alone must not
  // raise it.
  EXPECT_GT(*line.Statistics->Errors[1].StdError, std::fabs(line.Result.Parameters[1]));
  EXPECT_TRUE(PoorlyDeterminedNames(line).empty());
  EXPECT_EQ(RefinementReportLines(line)[3].rfind("Refined parameters", 0), 0u);
}

TEST(RefineReport, TooFewPointsGiveValuesWithoutErrors) {
  const std::vector<double> x = {0, 1}, y = {1, 3};
  const Refinement r = Refine("a*x+b", {x, y}, std::vector<double>{1, 1}, {});
  const Lines lines = RefinementReportLines(r);
  ASSERT_EQ(lines.size(), 7u);
  // Two points fix the line exactly and leave no degrees of freedom, so s and the adjusted
  // R-squared, which divide by N - p, are left out of these lines.
  EXPECT_EQ(lines[1], "    RSS =  0.00000000000000E+0000   N = 2   N - p = 0");
  EXPECT_EQ(lines[2], "    R-squared = 1.000000");
  EXPECT_EQ(lines[3],
            "    No standard errors: N = 2 points for p = 2 parameters, N - p must be at least 1");
  EXPECT_EQ(lines[4], "Refined parameters:");
  EXPECT_EQ(lines[5], "a =  2.00000000000000E+0000");
  EXPECT_EQ(lines[6], "b =  1.00000000000000E+0000");
}

TEST(RefineReport, NotImprovedKeepsTheSearchsValues) {
  // The start is already the minimum. The outcome is then written over by hand, so the wording is
  // tested without having to provoke a fit that fails to improve; the single evaluation also
  // checks the singular form.
  Refinement r = Refine("a*x+b", {kX, kY}, std::vector<double>{0.8, 1.4}, {});
  r.Result.Status = RefineStatus::NotImproved;
  r.Result.Improved = false;
  r.Result.Iterations = 3;
  r.Result.Evaluations = 1;
  const Lines lines = RefinementReportLines(r);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0],
            "Least squares refinement: not improved after 3 iterations, 1 evaluation; the search's "
            "values stand");
  EXPECT_EQ(lines[3], "Parameters (value, standard error, 95% confidence interval):");
}

TEST(RefineReport, SkippedAndFailedRefinementsAreOneLine) {
  EXPECT_EQ(RefinementReportLines(SkipRefinement(std::vector<double>{1}, kLeastSquaresOnly)),
            (Lines{"Least squares refinement: skipped, applies to the least-squares criterion "
                   "only"}));
  // At a = 1 the logarithm's argument is -1 at x = 0 and 0 at x = 1, so there is no finite RSS to
  // start from.
  const Refinement failed = Refine("ln(x-a)", {kX, kY}, std::vector<double>{1}, {});
  EXPECT_EQ(RefinementReportLines(failed),
            (Lines{"Least squares refinement: failed, the model cannot be evaluated at the "
                   "starting values; the search's values stand"}));
}

}  // namespace
}  // namespace orvelle::refine
