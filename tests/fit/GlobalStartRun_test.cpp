// Runs whose search and refinement start from the global search: where the one-parameter
// searches' values lead astray, the refined fit is the least-squares fit all the same; the
// report's lines, Stop during the global search, and the runs that have no global search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ReferenceProblems.h"
#include "fit/ApproximationRun.h"
#include "fit/FitFixture.h"
#include "fit/RunMessages.h"
#include "refine/local/Refinement.h"

namespace orvelle::fit {
namespace {

using testing::FillTable;
using testing::FirstLineStartingWith;
using testing::Lines;
using testing::Rows;
using testing::RunBench;
using testing::RunItsSearchAlone;
using testing::WithSupersededLine;

constexpr const char* kPeaks =
    "b1*exp(-b2*x)+b3*exp(-sqr(x-b4)/sqr(b5))+b6*exp(-sqr(x-b7)/sqr(b8))";

// Two overlapping Gaussian peaks on a decay, 250 points, with a deterministic ripple for noise.
Rows PeaksOnDecay() {
  Rows rows;
  for (int i = 1; i <= 250; ++i) {
    const double x = i;
    const double y = 98.94 * std::exp(-0.01095 * x) +
                     100.7 * std::exp(-std::pow((x - 111.64) / 23.3, 2)) +
                     73.7 * std::exp(-std::pow((x - 147.76) / 19.67, 2)) + 2.5 * std::sin(x * x);
    rows.emplace_back(x, std::round(y * 1e4) / 1e4);
  }
  return rows;
}

refine::Observations Data(const Rows& rows, std::vector<double>& x, std::vector<double>& y) {
  for (const auto& [px, py] : rows) {
    x.push_back(px);
    y.push_back(py);
  }
  return {x, y};
}

std::vector<double> SearchParameters(const FitState& state) {
  std::vector<double> p;
  for (int i = 0; i < state.FitParamCount; ++i) {
    p.push_back(ToDouble(state.FitParams[i]));
  }
  return p;
}

// The one-parameter searches' values, which the global search starts from.
std::vector<double> AutomaticStarts(const FitState& state) {
  std::vector<double> p;
  for (int i = 0; i < state.FitParamCount; ++i) {
    p.push_back(ToDouble(state.AutoStartValues[i]));
  }
  return p;
}

// The report's line of the global search, or nothing.
Lines::const_iterator GlobalLine(const Lines& memo) {
  return FirstLineStartingWith(memo, "Starting values by global search: ");
}

TEST(GlobalStartRunTest, FindsTwoPeaksOnADecayWhereTheAutomaticStartsFail) {
  RunBench b;
  const Rows rows = PeaksOnDecay();
  FillTable(b.table, rows);
  b.settings.Refine = true;
  ASSERT_EQ(b.Run(kPeaks), RunOutcome::Completed);
  std::vector<double> x, y;
  const refine::Observations data = Data(rows, x, y);

  // The least-squares fit, independently: the refinement from the values that made the data.
  const refine::Refinement truth = refine::Refine(
      kPeaks, data, std::vector<double>{98.94, 0.01095, 100.7, 111.64, 23.3, 73.7, 147.76, 19.67},
      {});
  ASSERT_EQ(truth.Result.Status, refine::RefineStatus::Converged);
  // From the one-parameter searches' values the refinement alone ends far above it.
  const refine::Refinement alone = refine::Refine(kPeaks, data, AutomaticStarts(b.state), {});
  EXPECT_GT(alone.Result.Rss, 5 * truth.Result.Rss);

  const refine::Refinement& found = *b.Refinement();
  EXPECT_EQ(found.Result.Status, refine::RefineStatus::Converged);
  EXPECT_NEAR(found.Result.Rss, truth.Result.Rss, 1e-9 * truth.Result.Rss);
  // The same peaks, in either order.
  const std::vector<double>& p = found.Result.Parameters;
  const std::vector<double>& q = truth.Result.Parameters;
  const bool swapped = std::fabs(p[3] - q[3]) > 1;
  for (int k = 0; k < 8; ++k) {
    const int j = k < 2 ? k : (swapped ? (k < 5 ? k + 3 : k - 3) : k);
    EXPECT_NEAR(std::fabs(p[k]), std::fabs(q[j]), 1e-6 * std::fabs(q[j])) << k;
  }
  // The line, then the start that won, right before the section.
  const auto line = GlobalLine(b.ui.memo);
  ASSERT_NE(line, b.ui.memo.end());
  EXPECT_EQ(line->rfind("Starting values by global search: 3072 samples over 5 nonlinear "
                        "parameters, 28 local fits, best from local fit ",
                        0),
            0u)
      << *line;
  ASSERT_NE(line + 2, b.ui.memo.end());
  EXPECT_EQ((line + 1)->rfind("Refined from the best of 2 starts: ", 0), 0u) << *(line + 1);
  EXPECT_EQ((line + 2)->rfind("Least squares refinement: converged after ", 0), 0u);
  ASSERT_TRUE(b.GlobalStart());
  EXPECT_EQ(b.GlobalStart()->SeparableNames, (std::vector<std::string>{"b1", "b3", "b6"}));
  EXPECT_GT(b.GlobalStart()->Best, 1);
}

// y = a exp(b x) on six points, where the search from the automatic starts ends at b = -99. The
// answer of an independent Gauss-Newton solution in 40-digit arithmetic (mpmath):
// a = 1.988867117590902412, b = 0.31318758250109443983.
TEST(GlobalStartRunTest, OnlyTheRunsOwnStartingValuesGetTheGlobalSearch) {
  const Rows rows = {{0, 2.0}, {1, 2.75}, {2, 3.625}, {3, 5.125}, {4, 7.0}, {5, 9.5}};
  RunBench own, custom, off;
  for (RunBench* b : {&own, &custom, &off}) FillTable(b->table, rows);
  own.settings.Refine = custom.settings.Refine = true;
  custom.settings.CustomParams = custom.settings.StartValuesEntered = true;
  custom.state.CustomStartValues = {2.0L, -99.0L};
  for (RunBench* b : {&own, &custom, &off}) ASSERT_EQ(b->Run("a*exp(b*x)"), RunOutcome::Completed);

  EXPECT_LT(off.state.FitParams[1], -10.0L);  // the search from the automatic starts misses
  EXPECT_NEAR(own.state.FitParams[1], 0.3131875825, 1e-9);  // from the global search's it does not
  const refine::RefineResult& r = own.Refinement()->Result;
  EXPECT_EQ(r.Status, refine::RefineStatus::Converged);
  EXPECT_NEAR(r.Parameters[0], 1.988867117590902412, 1e-13);
  EXPECT_NEAR(r.Parameters[1], 0.31318758250109443983, 1e-14);
  const auto line = GlobalLine(own.ui.memo);
  EXPECT_EQ(*line,
            "Starting values by global search: 1024 samples over 1 nonlinear parameter, 12 local "
            "fits, best from local fit 1");
  EXPECT_TRUE(
      (line + 1)->starts_with("Refined from the best of 2 starts: the global search's "
                              "best (RSS  1.34E-0002; the search's values RSS  1.34E-0002)"))
      << *(line + 1);
  // The search's report is that of the search alone from the global search's best, but for the
  // line above its parameters; the refinement's lines follow it.
  RunBench alone;
  RunItsSearchAlone(own, "a*exp(b*x)", rows, alone);
  const Lines search = WithSupersededLine(alone.ui.memo);
  EXPECT_EQ(Lines(own.ui.memo.begin(), own.ui.memo.begin() + search.size()), search);
  EXPECT_EQ(own.ui.memo.begin() + search.size(), line);
  EXPECT_EQ(search[4], "a = 1.98886711759042");  // in the report's own format

  // Custom starting values: the search starts from them, and the refinement where it ended and
  // from them, with no global search.
  EXPECT_EQ(GlobalLine(custom.ui.memo), custom.ui.memo.end());
  EXPECT_EQ(custom.ui.memo[5], "b = -99");
  EXPECT_FALSE(custom.GlobalStart());
  EXPECT_FALSE(off.GlobalStart());
}

// Asks to stop at the second look during the global search, which runs before the search: the
// search then stops at its start, the global search's best so far, and the run reports. Which
// samples are done by then depends on the machine's speed, and an early best can be one the
// search cannot evaluate in Real6 (b1 = 6E-45 times exp(0.42 x) overflows there): its report
// then says the fault instead of its end.
TEST(GlobalStartRunTest, StopDuringTheGlobalSearchKeepsTheBestSoFar) {
  RunBench b;
  b.ui.stopInStatus = kStatusGlobalSearch;
  b.ui.stopAtAsk = 2;
  const Rows rows = PeaksOnDecay();
  FillTable(b.table, rows);
  b.settings.Refine = true;
  EXPECT_EQ(b.Run(kPeaks), RunOutcome::Stopped);
  if (b.last.SearchFault.empty()) {
    EXPECT_NE(FirstLineStartingWith(b.ui.memo, kReportStopped), b.ui.memo.end());
    EXPECT_NE(FirstLineStartingWith(b.ui.memo, kReportParameters), b.ui.memo.end());
  } else {
    EXPECT_NE(FirstLineStartingWith(b.ui.memo, kReportSearchFault), b.ui.memo.end());
  }
  const auto line = GlobalLine(b.ui.memo);
  ASSERT_NE(line, b.ui.memo.end());
  EXPECT_EQ(line->substr(line->size() - 10), " (stopped)") << *line;
  EXPECT_TRUE(b.GlobalStart()->Stopped);
  // The refinement stops at once, at the best values the global search had found.
  const refine::Refinement& r = *b.Refinement();
  EXPECT_EQ(r.Result.Status, refine::RefineStatus::Stopped);
  std::vector<double> x, y;
  const refine::Observations data = Data(rows, x, y);
  refine::ResidualModel model(refine::PreciseModel(kPeaks), data);
  EXPECT_LE(r.Result.Rss,
            refine::ModelRss(model, SearchParameters(b.state)) * (1 + refine::kRoundingRss));
  EXPECT_EQ(b.ui.statuses.back(), kStatusEntering);
}

// With automatic starts the search starts from the global search's best, a minimum already: on
// every reference problem it ends within a few hundred calls of Sum (MGH17's took 2.4 million,
// about 5 s, from the one-parameter searches' values), and the refined run keeps the digits.
// Calls, not seconds, so that the bound holds on any machine.
TEST(GlobalStartRunTest, TheSearchFromTheGlobalSearchsBestEndsSoonOnEveryReferenceProblem) {
  std::vector<refine::testing::ReferenceProblem> problems = refine::testing::NistProblems();
  problems.push_back(refine::testing::GaussPeaksOnDecay());
  problems.push_back(refine::testing::GaussPeaksOnDecay(250, true));
  for (const refine::testing::ReferenceProblem& problem : problems) {
    // The run's language has no "^".
    const std::string formula = problem.Name == "DanWood" ? "b1*exp(b2*ln(x))"
                                : problem.Name == "Rat43" ? "b1/exp(ln(1+exp(b2-b3*x))/b4)"
                                                          : problem.Formula;
    Rows rows;
    for (std::size_t i = 0; i < problem.X.size(); ++i)
      rows.emplace_back(problem.X[i], problem.Y[i]);
    RunBench b;
    FillTable(b.table, rows);
    b.settings.Refine = true;
    ASSERT_EQ(b.Run(formula), RunOutcome::Completed) << problem.Name;
    EXPECT_LT(b.last.SumCallCount, 2000) << problem.Name;
    EXPECT_EQ(b.Refinement()->Result.Status, refine::RefineStatus::Converged) << problem.Name;
    if (!problem.Certified.empty()) {
      EXPECT_GE(refine::testing::CorrectDigits(problem, b.Refinement()->Result.Parameters), 8)
          << problem.Name;
    }
  }
}

}  // namespace
}  // namespace orvelle::fit
