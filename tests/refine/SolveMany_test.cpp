/*
 * Holds batch fitting to the results of fitting the problems one by one. The tests build a mixed
 * list of good and failing problems, run SolveMany under different thread counts, runners and
 * options, and compare summary i with Solve on problem i. Without the quick mode the match must be
 * bit for bit; with it, only within stated tolerances. Summaries keep the order of the problems
 * even if the fits run in another, and a bad problem yields a failed summary without disturbing
 * its neighbours.
 */
#include "refine/SolveMany.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "support/Wobble.h"

namespace orvelle::refine {
namespace {

// Shared by the peaks, so a batch holds several fits of one formula. The parameters first appear
// as a, b, c, d, the order in which Peak lists its starts.
constexpr const char* kGaussian = "a*exp(0-sqr(x-b)/(2*sqr(c)))+d";

using orvelle::testing::Wobble;

// A peak on 20 points, one of them left out, different for every k.
FitProblem Peak(int k) {
  // The starts are the true values at k = 0 and drift away from them as k grows: at k = 7 the
  // height is 4.7 and the centre 9.85.
  FitProblem problem{kGaussian, {}, {{"a", 4}, {"b", 9.5}, {"c", 3}, {"d", 1}}};
  for (int i = 0; i < 20; ++i) {
    const double x = i, height = 4 + 0.1 * k, centre = 9.5 + 0.05 * k;
    const double y = height * std::exp(-(x - centre) * (x - centre) / (2 * 9.0)) + 1;
    // The stride of 31 exceeds the 20 points, so different peaks draw on separate stretches of the
    // ripple. Point 7 is the unused one, which leaves 19 points and the same used abscissas for
    // every k.
    problem.Data.Add(x, y + 0.2 * Wobble(i + 31 * k), i != 7);
  }
  return problem;
}

// Every kind of problem a batch may hold: fits of one formula, another formula in between, and
// those that fail before or in the fit.
std::vector<FitProblem> MixedProblems() {
  // The tests refer to positions in this list: 0 to 5 are peaks, 6 the decay, 7 to 9 the failures
  // and 10 a good peak again, which shows that a fit after failures is unharmed. Append rather
  // than insert.
  std::vector<FitProblem> problems;
  for (int k = 0; k < 6; ++k) problems.push_back(Peak(k));
  FitProblem decay{"a*exp(0-b*x)", {}, {{"a", 1}, {"b", 1}}};
  for (int i = 0; i < 12; ++i)
    decay.Data.Add(0.5 * i, 3 * std::exp(-0.4 * 0.5 * i) + 0.01 * Wobble(i), true);
  problems.push_back(decay);
  FitProblem refused = Peak(0);
  refused.Formula = "a*";
  problems.push_back(refused);
  // Three starting values for a formula with four parameters.
  FitProblem missing = Peak(1);
  missing.Parameters.pop_back();
  problems.push_back(missing);
  FitProblem tooFew = Peak(2);
  tooFew.Data = {};
  // A single used point cannot carry four parameters.
  tooFew.Data.Add(1, 2, true);
  problems.push_back(tooFew);
  problems.push_back(Peak(7));
  return problems;
}

// The two summaries say the same, bit for bit.
void ExpectSame(const FitSummary& batch, const FitSummary& single, std::size_t index) {
  SCOPED_TRACE("problem " + std::to_string(index));
  const RefineResult &b = batch.Refined.Result, &s = single.Refined.Result;
  EXPECT_EQ(b.Status, s.Status);
  EXPECT_EQ(b.Reason, s.Reason);
  EXPECT_EQ(b.Parameters, s.Parameters);
  EXPECT_EQ(b.Iterations, s.Iterations);
  EXPECT_EQ(b.Evaluations, s.Evaluations);
  EXPECT_EQ(batch.Refined.Names, single.Refined.Names);
  // A fatal assertion leaves only this helper, which keeps the optional values below from being
  // read when one side lacks them; the calling test goes on to the next problem.
  ASSERT_EQ(batch.Refined.Statistics.has_value(), single.Refined.Statistics.has_value());
  if (single.Refined.Statistics) {
    EXPECT_EQ(batch.Refined.Statistics->Rss, single.Refined.Statistics->Rss);
    EXPECT_EQ(batch.Refined.Statistics->Covariance, single.Refined.Statistics->Covariance);
  }
  ASSERT_EQ(batch.Global.has_value(), single.Global.has_value());
  if (single.Global) {
    EXPECT_EQ(batch.Global->Best, single.Global->Best);
  }
  EXPECT_EQ(batch.X, single.X);
  EXPECT_EQ(batch.Residuals, single.Residuals);
  EXPECT_EQ(batch.ReportLines, single.ReportLines);
}

// The parameter switches the global search on or off, so the bitwise match is demanded on both
// paths.
class SolveManyTest : public ::testing::TestWithParam<bool> {};

TEST_P(SolveManyTest, EachSummaryIsSolvesWhateverTheThreads) {
  const std::vector<FitProblem> problems = MixedProblems();
  FitOptions options;
  options.SearchGlobally = GetParam();
  options.ParameterTolerance = kStepToleranceAfterSearch;
  options.Threads = 1;
  std::vector<FitSummary> singles;
  // The reference is made once, on one thread. Only the thread count changes afterwards, so a
  // difference in a batch can come only from batching or threading.
  for (const FitProblem& problem : problems) singles.push_back(Solve(problem, options));
  ManyFitOptions many;
  // Batches leave the report out by default, while ExpectSame compares it.
  many.ReportLines = true;
  for (const int threads : {1, 3, 8}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    options.Threads = threads;
    const std::vector<FitSummary> batch = SolveMany(problems, options, many);
    ASSERT_EQ(batch.size(), problems.size());
    for (std::size_t i = 0; i < problems.size(); ++i) ExpectSame(batch[i], singles[i], i);
  }
  // The fits of good data converged; the others failed with the single fit's reasons.
  EXPECT_EQ(singles[0].Refined.Result.Status, RefineStatus::Converged);
  EXPECT_EQ(singles[6].Refined.Result.Status, RefineStatus::Converged);
  // The refused formula, the missing value and the single point. Without this check, batch and
  // single fits that failed alike on good data, or passed alike on bad, would go unnoticed.
  for (const std::size_t i : {7u, 8u, 9u}) {
    EXPECT_EQ(singles[i].Refined.Result.Status, RefineStatus::Failed) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutGlobalSearch, SolveManyTest, ::testing::Bool());

TEST(SolveMany, QuickFitsFromGivenStartsEndAtSolvesMinimum) {
  // At a minimum the RSS is flat to first order, so parameters can still be off by far more than
  // the RSS shows. That is why the mode that stops at the rounding of the RSS gets much wider
  // limits for parameters and errors.
  struct Mode {
    ManyFitOptions::Quick quick;
    double rss, parameters, errors;  // the relative differences allowed
  };
  const Mode modes[] = {{ManyFitOptions::Quick::ToLastDigits, 1e-13, 1e-10, 1e-8},
                        {ManyFitOptions::Quick::ToRssRounding, 1e-12, 1e-4, 1e-3}};
  const std::vector<FitProblem> problems = MixedProblems();
  FitOptions options;
  // The quick fit applies to given starts, so the global search has to be off.
  options.SearchGlobally = false;
  options.ParameterTolerance = kStepToleranceAfterSearch;
  std::vector<int> evaluations;
  for (const Mode& mode : modes) {
    ManyFitOptions many;
    many.QuickFromGivenStarts = mode.quick;
    many.ReportLines = true;
    const std::vector<FitSummary> batch = SolveMany(problems, options, many);
    int passes = 0;
    for (std::size_t i = 0; i < problems.size(); ++i) {
      SCOPED_TRACE("problem " + std::to_string(i) + ", mode " +
                   std::to_string(static_cast<int>(mode.quick)));
      const FitSummary single = Solve(problems[i], options);
      const RefineResult &b = batch[i].Refined.Result, &s = single.Refined.Result;
      EXPECT_EQ(b.Status, s.Status);
      EXPECT_EQ(b.Reason, s.Reason);
      ASSERT_EQ(b.Parameters.size(), s.Parameters.size());
      if (s.Status != RefineStatus::Converged) {
        EXPECT_EQ(batch[i].ReportLines, single.ReportLines);  // the full fit's, which said why
        continue;
      }
      // Only converged problems count, and the statuses have to agree with Solve's in both modes,
      // so the two totals cover the same fits.
      passes += b.Evaluations;
      EXPECT_LT(b.Evaluations, s.Evaluations);
      const FitStatistics &bs = *batch[i].Refined.Statistics, &ss = *single.Refined.Statistics;
      EXPECT_NEAR(bs.Rss, ss.Rss, mode.rss * ss.Rss);
      for (std::size_t k = 0; k < s.Parameters.size(); ++k) {
        EXPECT_NEAR(b.Parameters[k], s.Parameters[k], mode.parameters * std::fabs(s.Parameters[k]))
            << k;
        EXPECT_NEAR(*bs.Errors[k].StdError, *ss.Errors[k].StdError,
                    mode.errors * *ss.Errors[k].StdError)
            << k;
      }
      EXPECT_EQ(batch[i].Residuals.size(), single.Residuals.size());
    }
    evaluations.push_back(passes);
  }
  // Index 0 is the mode that goes to the last digits and index 1 the one that stops earlier; the
  // looser result must pay for itself in fewer passes. Reordering the modes would turn this
  // around.
  EXPECT_LT(evaluations[1], evaluations[0]);
}

TEST(SolveMany, RunsOnTheGivenExecutorAndLeavesReportLinesOutUnlessAsked) {
  const std::vector<FitProblem> problems = {Peak(0), Peak(1), Peak(2)};
  FitOptions options;
  options.SearchGlobally = false;
  ManyFitOptions many;
  int runs = 0;
  // The runner works on the calling thread, so the plain counter and vectors captured here need no
  // lock. A runner with threads of its own would need one.
  many.Run = [&runs](int count, const std::function<void(int)>& task) {
    ++runs;
    for (int i = count - 1; i >= 0; --i) task(i);  // backwards: the order is the runner's
  };
  std::vector<int> finished;
  std::vector<std::vector<double>> taken(problems.size());
  // Each summary is handed over as it is done; the one taken is left empty in the batch.
  many.Finished = [&](int index, FitSummary& summary) {
    finished.push_back(index);
    if (index == 1) taken[1] = std::move(summary.Refined.Result.Parameters);
  };
  const std::vector<FitSummary> batch = SolveMany(problems, options, many);
  // One call of the runner carries the whole batch, and the completion order is the runner's 2, 1,
  // 0 although the summaries stay in problem order.
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(finished, (std::vector<int>{2, 1, 0}));
  EXPECT_TRUE(batch[1].Refined.Result.Parameters.empty());
  for (std::size_t i = 0; i < problems.size(); ++i) {
    EXPECT_TRUE(batch[i].ReportLines.empty());
    // Parameters moved out in the callback are gone from the returned batch, which shows that it
    // is handed the very summary that is returned; for index 1 the moved copy is compared instead.
    EXPECT_EQ(i == 1 ? taken[1] : batch[i].Refined.Result.Parameters,
              Solve(problems[i], options).Refined.Result.Parameters);
  }
}

// Without the curves each summary is Solve's but for them, and without their pass.
TEST(SolveMany, WithoutTheCurvesTheFitsAreTheSame) {
  const std::vector<FitProblem> problems = MixedProblems();
  FitOptions options;
  options.SearchGlobally = false;
  ManyFitOptions many;
  many.ReportLines = true;
  many.Curve = false;
  const std::vector<FitSummary> batch = SolveMany(problems, options, many);
  for (std::size_t i = 0; i < problems.size(); ++i) {
    FitSummary single = Solve(problems[i], options);
    EXPECT_TRUE(batch[i].X.empty() && batch[i].Y.empty() && batch[i].Sigma.empty()) << i;
    EXPECT_TRUE(batch[i].Fitted.empty() && batch[i].Residuals.empty()) << i;
    // ExpectSame compares the abscissas and residuals, so they are emptied in the reference to
    // match; the parameters, evaluation counts and report must agree as they are.
    single.X.clear();
    single.Y.clear();
    single.Residuals.clear();
    ExpectSame(batch[i], single, i);
  }
}

TEST(SolveMany, AStopSkipsTheFitsNotStartedAndKeepsTheOthersWhole) {
  std::vector<FitProblem> problems;
  for (int k = 0; k < 5; ++k) problems.push_back(Peak(k));
  FitOptions options;
  options.SearchGlobally = false;
  options.Threads = 1;
  std::atomic<int> polls{0};
  // The first two polls say go on, and from the third on the answer is stop. With one thread, two
  // whole fits come out only if the batch asks once before a fit and not in the middle of it.
  options.StopRequested = [&polls] { return ++polls > 2; };
  const std::vector<FitSummary> batch = SolveMany(problems, options);
  for (int i = 0; i < 5; ++i) {
    const RefineResult& r = batch[i].Refined.Result;
    if (i < 2) {
      EXPECT_EQ(r.Status, RefineStatus::Converged) << i;
      EXPECT_FALSE(batch[i].Residuals.empty()) << i;
    } else {
      EXPECT_EQ(r.Status, RefineStatus::Skipped) << i;
      EXPECT_EQ(r.Reason, kBatchStopped) << i;
      EXPECT_EQ(r.Parameters, (std::vector<double>{4, 9.5, 3, 1})) << i;  // the start stands
    }
  }
}

// An empty batch is valid input and gives an empty result, not a failure.
TEST(SolveMany, NoProblemsNoSummaries) { EXPECT_TRUE(SolveMany({}, {}).empty()); }

}  // namespace
}  // namespace orvelle::refine
