// Refined runs that never end worse than a start they had: the user's own starting values, or the
// global search's best, compete with the search's end, a global candidate is ranked on the
// model's true RSS, and a search that faults at its start values leaves the refinement its
// chance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/FloatFault.h"
#include "fit/ApproximationRun.h"
#include "fit/FitFixture.h"
#include "fit/RunMessages.h"

namespace orvelle::fit {
namespace {

using testing::FillTable;
using testing::FirstLineStartingWith;
using testing::Lines;
using testing::Rows;
using testing::RunBench;

// The search's RSS, from S = sqrt(RSS) / (N - 1).
double SearchRss(const RunResult& result) {
  const double root = ToDouble(result.S) * (result.Points.size() - 1);
  return root * root;
}

// sin(2x) + 0.3 sin(0.7x) at x = 0, 0.25, ..., 20, to 6 decimals.
Rows TwoSines() {
  Rows rows;
  for (int i = 0; i <= 80; ++i) {
    const double x = i / 4.0;
    rows.emplace_back(x, std::round(1e6 * (std::sin(2 * x) + 0.3 * std::sin(0.7 * x))) / 1e6);
  }
  return rows;
}

// (exp(-0.3x) - exp(-1.2x)) / 0.9 at x = 0.5 .. 20.
Rows TwoRates() {
  Rows rows;
  for (int i = 1; i <= 40; ++i) {
    const double x = i / 2.0;
    rows.emplace_back(x, (std::exp(-0.3 * x) - std::exp(-1.2 * x)) / 0.9);
  }
  return rows;
}

constexpr const char* kTwoRates = "(exp(-a*x)-exp(-b*x))/(b-a)";

// The refinement of the two-rates model converged to its rates 0.3 and 1.2, in either order (the
// model is symmetric in a and b).
void ExpectTheTwoRates(const RunBench& b) {
  const refine::Refinement& r = *b.Refinement();
  ASSERT_EQ(r.Result.Status, refine::RefineStatus::Converged) << refine::StatusText(r.Result);
  std::vector<double> rates = r.Result.Parameters;
  std::sort(rates.begin(), rates.end());
  EXPECT_NEAR(rates[0], 0.3, 1e-8);
  EXPECT_NEAR(rates[1], 1.2, 1e-8);
}

// From a = 2.2 the pattern search's first steps carry the frequency to about 103, a valley of RSS
// 75; a plain refinement from the user's values finds the data's own frequency 2.
TEST(RefinedStartsTest, TheUsersOwnStartWinsWhereTheSearchLosesIt) {
  RunBench b;
  FillTable(b.table, TwoSines());
  b.settings.Refine = true;
  b.settings.CustomParams = b.settings.StartValuesEntered = true;
  b.state.CustomStartValues[0] = 2.2L;
  b.state.CustomStartValues[1] = 0.3L;  // c, named before b
  b.state.CustomStartValues[2] = 0.7L;
  ASSERT_EQ(b.Run("sin(a*x)+c*sin(b*x)"), RunOutcome::Completed);
  ASSERT_GT(std::fabs(ToDouble(b.last.Parameters[0]) - 2), 1);  // the search's other valley
  const refine::Refinement& r = *b.Refinement();
  EXPECT_EQ(r.Result.Status, refine::RefineStatus::Converged);
  EXPECT_NEAR(r.Result.Parameters[0], 2, 1e-6);
  EXPECT_NEAR(r.Result.Parameters[1], 0.3, 1e-6);
  EXPECT_NEAR(r.Result.Parameters[2], 0.7, 1e-6);
  EXPECT_LT(r.Result.Rss, 1e-10);  // the data's rounding alone
  EXPECT_GT(SearchRss(b.last), 10);
  EXPECT_EQ(b.last.Refined->BestStart, "the starting values");
  const auto line = FirstLineStartingWith(b.ui.memo, "Refined from the best of 2 starts: ");
  ASSERT_NE(line, b.ui.memo.end());
  EXPECT_TRUE(line->starts_with("Refined from the best of 2 starts: the starting values (RSS "))
      << *line;
  EXPECT_NE(line->find("; the search's values RSS  7."), std::string::npos) << *line;
  // The line comes just before the section.
  EXPECT_TRUE((line + 1)->starts_with("Least squares refinement: converged")) << *(line + 1);
}

// Automatic starts: the global search's best competes with the end of the search that started
// from it, and keeps a tie.
TEST(RefinedStartsTest, AutomaticStartsLineUpTheGlobalSearchsBestAndTheSearchsEnd) {
  RunBench b;
  b.settings.Refine = true;
  FillTable(b.table, {{1, 2.5}, {2, 4.75}, {3, 7.0}, {4, 9.5}, {5, 11.5}});
  ASSERT_EQ(b.Run("a*x+b"), RunOutcome::Completed);
  const auto line = FirstLineStartingWith(b.ui.memo, "Refined from");
  ASSERT_NE(line, b.ui.memo.end());
  EXPECT_EQ(*line,
            "Refined from the best of 2 starts: the global search's best (RSS  4.38E-0002; the "
            "search's values RSS  4.38E-0002)");
  EXPECT_EQ(b.last.Refined->BestStart, "the global search's best");
}

// a - exp(b) + c*x on the parabola example: the projected fit solves a and exp(b) at
// magnitudes near 1e168, where a - exp(b) wipes out y; its own RSS looked lower than the search's.
// Ranked on the model's RSS, that candidate loses, and the refined run ends at or below the
// search's RSS.
TEST(RefinedStartsTest, ACandidateWhoseRssWasFictitiousIsNotKept) {
  RunBench b;
  ASSERT_TRUE(
      b.table.OpenTextDataFile(std::string(ORVELLE_EXAMPLES_DIR) + "/parabola-with-noise.txt"));
  b.settings.Refine = true;
  ASSERT_EQ(b.Run("a-exp(b)+c*x"), RunOutcome::Completed);
  const refine::Refinement& r = *b.Refinement();
  EXPECT_LE(r.Result.Rss, SearchRss(b.last) * (1 + 1e-9));
  EXPECT_NEAR(r.Result.Rss, 320.9238926, 1e-6);  // the line's least squares
  EXPECT_LT(std::fabs(r.Result.Parameters[0]), 1e3);
  EXPECT_EQ(b.GlobalStart()->Best, 1);  // the fit from its start, not a projected candidate
}

// The automatic starts of a symmetric model are equal, a = b, where it divides 0 by 0. With the
// refinement on, the global search goes on from a finite point nearby, and the search starts
// from its best.
TEST(RefinedStartsTest, AutomaticStartsWhereTheModelFaultsLeaveTheGlobalSearchItsChance) {
  RunBench b;
  FillTable(b.table, TwoRates());
  b.settings.Refine = true;
  ASSERT_EQ(b.Run(kTwoRates), RunOutcome::Completed);
  EXPECT_EQ(b.state.AutoStartValues[0], b.state.AutoStartValues[1]);
  EXPECT_TRUE(b.last.SearchFault.empty());
  EXPECT_NE(FirstLineStartingWith(b.ui.memo, kReportAccomplished), b.ui.memo.end());
  ExpectTheTwoRates(b);
}

// Custom starting values a = b, where the model divides 0 by 0: the search faults at once. With
// the refinement on, the report says so in one line and the refinement goes on from a finite
// point nearby.
TEST(RefinedStartsTest, ASearchThatFaultsAtItsStartLeavesTheRefinementItsChance) {
  RunBench b;
  FillTable(b.table, TwoRates());
  b.settings.Refine = true;
  b.settings.CustomParams = b.settings.StartValuesEntered = true;
  b.state.CustomStartValues[0] = b.state.CustomStartValues[1] = 0.5L;
  ASSERT_EQ(b.Run(kTwoRates), RunOutcome::Completed);
  EXPECT_EQ(b.last.SearchFault, kInvalidOperationMessage);
  const Lines& memo = b.ui.memo;
  const auto fault = FirstLineStartingWith(memo, kReportSearchFault);
  ASSERT_NE(fault, memo.end());
  EXPECT_EQ(*fault, std::string(kReportSearchFault) + kInvalidOperationMessage);
  EXPECT_EQ(*(fault - 1), "Function: " + std::string(kTwoRates));
  EXPECT_EQ(FirstLineStartingWith(memo, kReportAccomplished), memo.end());
  ASSERT_EQ(b.last.Parameters.size(), 2u);
  EXPECT_EQ(b.last.Parameters[0], b.last.Parameters[1]);  // the start values stand for the search
  ExpectTheTwoRates(b);
}

// Without the refinement, or with it skipped for another criterion, the fault ends the run as
// it always did; and where the refinement finds no finite point either, it ends the run too.
TEST(RefinedStartsTest, TheFaultStillEndsRunsTheRefinementCannotCarry) {
  {
    RunBench b;
    FillTable(b.table, TwoRates());
    EXPECT_THROW(b.Run(kTwoRates), FloatFault);
  }
  {
    RunBench b;
    FillTable(b.table, TwoRates());
    b.settings.Refine = true;
    b.settings.CriterionIndex = 1;
    EXPECT_THROW(b.Run(kTwoRates), FloatFault);
  }
  {
    // ln(x - 5) faults at every point below x = 5, and no small move of a = 5 helps.
    RunBench b;
    FillTable(b.table, {{1, 1}, {2, 2}, {3, 3}, {4, 5}});
    b.settings.Refine = true;
    b.settings.CustomParams = b.settings.StartValuesEntered = true;
    b.state.CustomStartValues[0] = 5.0L;
    EXPECT_THROW(b.Run("ln(x-a)"), FloatFault);
    const auto fault = FirstLineStartingWith(b.ui.memo, kReportSearchFault);
    ASSERT_NE(fault, b.ui.memo.end());
    EXPECT_TRUE((fault + 1)->starts_with("Least squares refinement: failed")) << *(fault + 1);
  }
}

}  // namespace
}  // namespace orvelle::fit
