/*
 * Checks the local least-squares refinement end to end: a formula, data and starting values go
 * into Refine, and the tests read back the status, parameters, residual sum and statistics. Good
 * runs are held against a closed-form line and a certified minimum. Others are ended by a stop
 * request, an iteration cap or unusable input, which has to come back as a status with a text, not
 * as an exception. The last test goes one level lower, to RefineLeastSquares, with a model built
 * inside each thread.
 */
#include "refine/local/LeastSquares.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "ModelConveniences.h"
#include "ReferenceProblems.h"
#include "refine/model/PreciseModel.h"
#include "refine/local/Refinement.h"

namespace orvelle::refine {
namespace {

const std::vector<double> kLineX = {0, 1, 2, 3, 4};
const std::vector<double> kLineY = {1, 3, 2, 5, 4};

// Misra1a of NIST's reference problems, with its certified minimum.
const testing::ReferenceProblem& kMisra = testing::NistProblem("Misra1a");
// Objects at namespace scope are initialised in the order of their definitions within a file, so
// kMisra has to stay above the references and certified values taken from it.
const std::vector<double>& kMisraX = kMisra.X;
const std::vector<double>& kMisraY = kMisra.Y;
const std::vector<double> kMisraStart = {500, 1e-4};
const double kMisraB1 = kMisra.Certified[0], kMisraB2 = kMisra.Certified[1];

// The means are 2 and 3, Sxx is 10 and Sxy is 8, so the slope is 0.8 and the intercept 3 - 0.8 * 2
// = 1.4. The squared residuals add up to 3.6 of a total of 10, hence R squared 0.64, and the
// slope's standard error is sqrt(3.6 / 3 / 10) = sqrt(3) / 5.
TEST(LeastSquares, StraightLineReachesTheClosedFormFromAFarStart) {
  const Refinement r = Refine("a*x+b", {kLineX, kLineY}, std::vector<double>{-30, 100}, {});
  EXPECT_EQ(r.Result.Status, RefineStatus::Converged);
  EXPECT_TRUE(r.Result.Improved);
  EXPECT_NEAR(r.Result.Parameters[0], 0.8, 1e-14);
  EXPECT_NEAR(r.Result.Parameters[1], 1.4, 1e-14);
  EXPECT_NEAR(r.Result.Rss, 3.6, 1e-13);
  EXPECT_NEAR(*r.Statistics->RSquared, 0.64, 1e-13);
  EXPECT_NEAR(*r.Statistics->Errors[0].StdError, std::sqrt(3.0) / 5, 1e-13);
  EXPECT_EQ(StatusText(r.Result), "converged");
}

TEST(LeastSquares, NonlinearModelFindsTheCertifiedMinimum) {
  const Refinement r = Refine("b1*(1-exp(-b2*x))", {kMisraX, kMisraY}, kMisraStart, {});
  EXPECT_EQ(r.Result.Status, RefineStatus::Converged);
  EXPECT_NEAR(r.Result.Parameters[0], kMisraB1, 1e-9 * kMisraB1);
  EXPECT_NEAR(r.Result.Parameters[1], kMisraB2, 1e-9 * kMisraB2);
  EXPECT_LE(r.Result.Rss, r.Result.StartRss);
  EXPECT_GT(r.Result.Evaluations, r.Result.Iterations);
}

TEST(LeastSquares, StepsIntoTheFaultingRegionAreRejected) {
  // ln(x - b) is undefined for b >= 1 at x = 1; the data lie on 2 ln(x - 0.5).
  std::vector<double> x, y;
  for (int i = 1; i <= 8; ++i) {
    x.push_back(i);
    y.push_back(2 * std::log(i - 0.5));
  }
  // The start is just inside the domain: at x = 1 the logarithm's argument is 0.05, so a step that
  // raises b by that much already faults.
  const Refinement r = Refine("a*ln(x-b)", {x, y}, std::vector<double>{1, 0.95}, {});
  EXPECT_EQ(r.Result.Status, RefineStatus::Converged);
  EXPECT_NEAR(r.Result.Parameters[0], 2, 1e-12);
  EXPECT_NEAR(r.Result.Parameters[1], 0.5, 1e-12);

  const Refinement bad = Refine("a*ln(x-b)", {x, y}, std::vector<double>{1, 1.5}, {});
  EXPECT_EQ(bad.Result.Status, RefineStatus::Failed);
  EXPECT_EQ(StatusText(bad.Result), "failed: the model cannot be evaluated at the starting values");
  EXPECT_EQ(bad.Result.Parameters, (std::vector<double>{1, 1.5}));
  EXPECT_FALSE(bad.Statistics);
}

TEST(LeastSquares, StopKeepsTheBestSoFar) {
  RefineOptions options;
  int polls = 0;
  // Polls one to three answer false and the fourth true. Together with the three iterations
  // expected below, this fixes one poll per iteration, made before the iteration's work.
  options.StopRequested = [&polls] { return ++polls > 3; };
  std::vector<int> iterations;
  std::vector<double> sums;
  options.Progress = [&](const RefineProgress& p) {
    iterations.push_back(p.Iteration);
    sums.push_back(p.Rss);
  };
  const Refinement r = Refine("b1*(1-exp(-b2*x))", {kMisraX, kMisraY}, kMisraStart, options);
  EXPECT_EQ(r.Result.Status, RefineStatus::Stopped);
  EXPECT_EQ(r.Result.Iterations, 3);
  EXPECT_EQ(iterations, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(r.Result.Improved);
  EXPECT_LT(r.Result.Rss, r.Result.StartRss);
  // Compared exactly, because the sum returned must be the very one last reported, not a
  // recomputed one.
  EXPECT_EQ(r.Result.Rss, sums.back());
  ASSERT_TRUE(r.Statistics);

  options.StopRequested = [] { return true; };
  const Refinement none = Refine("b1*(1-exp(-b2*x))", {kMisraX, kMisraY}, kMisraStart, options);
  EXPECT_EQ(none.Result.Status, RefineStatus::Stopped);
  EXPECT_FALSE(none.Result.Improved);
  EXPECT_EQ(none.Result.Parameters, kMisraStart);
}

TEST(LeastSquares, IterationCapEndsWithItsStatus) {
  RefineOptions options;
  options.MaxIterations = 2;
  const Refinement r = Refine("b1*(1-exp(-b2*x))", {kMisraX, kMisraY}, kMisraStart, options);
  EXPECT_EQ(r.Result.Status, RefineStatus::IterationLimit);
  EXPECT_EQ(r.Result.Iterations, 2);
  EXPECT_LT(r.Result.Rss, r.Result.StartRss);
}

TEST(LeastSquares, BadInputEndsAsAFailedRefinement) {
  const Refinement refused = Refine("a*", {kLineX, kLineY}, std::vector<double>{1}, {});
  EXPECT_EQ(StatusText(refused.Result), "failed: The operator \"*\" has no right operand.");
  const Refinement count = Refine("a*x+b", {kLineX, kLineY}, std::vector<double>{1}, {});
  EXPECT_EQ(StatusText(count.Result), "failed: the starting values do not match the parameters");
  // The derivatives b*x and a*x are both 0 at a = b = 0, so the start gives no direction to step
  // in.
  const Refinement flat = Refine("a*b*x", {kLineX, kLineY}, std::vector<double>{0, 0}, {});
  EXPECT_EQ(StatusText(flat.Result),
            "failed: the model does not change with its parameters at the starting values");
  const std::vector<double> one = {1};
  const Refinement few = Refine("a*x+b", {one, one}, std::vector<double>{1, 2}, {});
  EXPECT_EQ(StatusText(few.Result), "failed: fewer points than parameters");
  EXPECT_EQ(few.Result.Parameters, (std::vector<double>{1, 2}));
}

TEST(LeastSquares, ThreadsRefineAtOnceWithAModelEach) {
  const RefineResult alone = [] {
    PreciseModel model("b1*(1-exp(-b2*x))");
    return testing::RefineLeastSquares(model, {kMisraX, kMisraY}, kMisraStart, {});
  }();
  // Sized before the threads start, since they write through references to its elements and a
  // reallocation would leave those dangling.
  std::vector<RefineResult> results(4);
  std::vector<std::thread> threads;
  for (RefineResult& result : results) {
    threads.emplace_back([&result] {
      PreciseModel model("b1*(1-exp(-b2*x))");
      result = testing::RefineLeastSquares(model, {kMisraX, kMisraY}, kMisraStart, {});
    });
  }
  // The joins must come before the comparison, which reads what the threads wrote.
  for (std::thread& t : threads) t.join();
  for (const RefineResult& result : results) EXPECT_EQ(result.Parameters, alone.Parameters);
}

}  // namespace
}  // namespace orvelle::refine
