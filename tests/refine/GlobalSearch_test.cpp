#include "refine/global/GlobalSearch.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_linalg.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "ModelConveniences.h"
#include "ReferenceProblems.h"
#include "refine/exec/Executor.h"
#include "refine/global/LocalFit.h"
#include "refine/global/VariableProjection.h"
#include "refine/model/ResidualModel.h"

namespace orvelle::refine {
namespace {

using testing::ReferenceProblem;

// A reference problem on the refinement's evaluator and local fit.
struct FitCase {
  PreciseModel Formula;
  ResidualModel Model;
  GlobalProblem Problem;
  explicit FitCase(const ReferenceProblem& reference)
      : Formula(reference.Formula),
        Model(Formula, {reference.X, reference.Y}),
        Problem(PlanGlobalSearch(FormulaGraph::FromText(reference.Formula), reference.X)) {}

  ModelFactory Models() { return CopiesOf(Model); }
  GlobalResult Search(std::span<const double> start, GlobalOptions options = {}) {
    return GlobalSearch(Problem, start, Models(), RefinementLocalFit(), options);
  }
  // The refinement alone, from start.
  RefineResult Fit(std::span<const double> start) {
    return testing::RefineLeastSquares(Formula, Model.Data(), start, {});
  }
};

std::vector<double> Ones(const FitCase& fit) {
  return std::vector<double>(fit.Model.ParameterCount(), 1.0);
}

TEST(GlobalSearch, FindsTwoGaussianPeaksOnADecayWhereTheStartFails) {
  // 9 parameters on 299 points: an offset, the decay and two overlapping peaks.
  ReferenceProblem peaks = testing::GaussPeaksOnDecay(299, true);
  FitCase fit(peaks);
  // The least-squares fit, independently: the local fit from the values that made the data.
  const RefineResult reference =
      fit.Fit(std::vector<double>{10, 98.94, 0.01095, 100.7, 111.64, 23.3, 73.7, 147.76, 19.67});
  ASSERT_EQ(reference.Status, RefineStatus::Converged);
  peaks.Certified = reference.Parameters;

  // Both peaks guessed at x = 100: the refinement alone merges them into one.
  const std::vector<double> start = {0, 100, 0.01, 50, 100, 20, 50, 100, 20};
  EXPECT_GT(fit.Fit(start).Rss, 5 * reference.Rss);

  const GlobalResult found = fit.Search(start);
  EXPECT_NEAR(found.Rss, reference.Rss, 1e-9 * reference.Rss);
  // And with no starting values at all.
  EXPECT_NEAR(fit.Search(Ones(fit)).Rss, reference.Rss, 1e-9 * reference.Rss);
  EXPECT_GE(testing::CorrectDigits(peaks, found.Parameters), 6);
  EXPECT_EQ(found.Summary.NonlinearParameters, 5);
  EXPECT_EQ(found.Summary.SeparableNames, (std::vector<std::string>{"c", "b1", "b3", "b6"}));
  EXPECT_EQ(found.Summary.Samples, 3072);
  EXPECT_GT(found.Summary.Best, 1);
  EXPECT_FALSE(found.Summary.Stopped);
}

TEST(GlobalSearch, FindsASumOfThreeExponentials) {
  const std::vector<ReferenceProblem> nist = testing::NistProblems();
  const ReferenceProblem& lanczos = nist.back();
  ASSERT_EQ(lanczos.Name, "Lanczos3");
  FitCase fit(lanczos);
  const GlobalResult found = fit.Search(Ones(fit));
  EXPECT_EQ(found.Summary.NonlinearParameters, 3);
  EXPECT_EQ(found.Summary.SeparableNames, (std::vector<std::string>{"b1", "b3", "b5"}));
  EXPECT_GE(testing::CorrectDigits(lanczos, found.Parameters), 6);
}

TEST(GlobalSearch, ResultDoesNotDependOnTheNumberOfThreads) {
  // 4 threads fit one batch at a time; 7 and 16 fit ahead of the batches as well.
  FitCase fit(testing::GaussPeaksOnDecay());
  const std::vector<double> start = Ones(fit);
  Executor single(1);
  GlobalOptions one;
  one.Pool = &single;
  const GlobalResult a = fit.Search(start, one);
  for (int threads : {4, 7, 16}) {
    Executor pool(threads);
    GlobalOptions many;
    many.Pool = &pool;
    const GlobalResult b = fit.Search(start, many);
    EXPECT_EQ(a.Parameters, b.Parameters) << threads;  // bit for bit
    EXPECT_EQ(a.Rss, b.Rss) << threads;
    EXPECT_EQ(a.Summary.LocalFits, b.Summary.LocalFits) << threads;
    EXPECT_EQ(a.Summary.Best, b.Summary.Best) << threads;
    EXPECT_EQ(GlobalSummaryLine(a.Summary), GlobalSummaryLine(b.Summary)) << threads;
  }
}

// Holds the worker threads' tasks, once armed, until it is opened, and makes the calling thread,
// which works too, pause long enough for its next poll: the test, not the machine's speed,
// decides what is done when a stop is seen.
class StopGate {
 public:
  void Arm() {
    const std::lock_guard lock(mutex_);
    armed_ = true;
  }
  void Open() {
    const std::lock_guard lock(mutex_);
    open_ = true;
    opened_.notify_all();
  }
  void Pass() {
    std::unique_lock lock(mutex_);
    if (std::this_thread::get_id() == caller_) {
      // The caller polls once 10 ms have passed since its last poll.
      if (armed_ && !open_) {
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(12));
      }
      return;
    }
    opened_.wait(lock, [this] { return !armed_ || open_; });
  }

 private:
  const std::thread::id caller_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable opened_;
  bool armed_ = false;
  bool open_ = false;
};

// A stop seen at the first progress report of a phase, while the workers wait at the gate for
// it: the phase has done next to nothing, however fast or slow the machine.
TEST(GlobalSearch, StopKeepsTheBestSoFar) {
  FitCase fit(testing::GaussPeaksOnDecay());
  const std::vector<double> start = Ones(fit);
  const double startRss = ModelRss(fit.Model, start);
  for (GlobalPhase phase : {GlobalPhase::Sampling, GlobalPhase::LocalFits}) {
    StopGate gate;
    if (phase == GlobalPhase::Sampling) gate.Arm();
    bool stopNow = false;
    GlobalOptions options;
    options.Threads = 2;
    options.Progress = [&](const GlobalProgress& progress) {
      // The sampling's last report comes once every sample is in: the local fits wait from then.
      if (progress.Phase == GlobalPhase::Sampling && progress.Done == progress.Total) gate.Arm();
      if (progress.Phase == phase) stopNow = true;
    };
    options.StopRequested = [&] {
      if (stopNow) gate.Open();
      return stopNow;
    };
    options.BeforeTask = [&] { gate.Pass(); };
    const GlobalResult found = fit.Search(start, options);
    EXPECT_TRUE(found.Summary.Stopped);
    EXPECT_LE(found.Rss, startRss);
    EXPECT_EQ(found.Rss, ModelRss(fit.Model, found.Parameters));
    const std::string line = GlobalSummaryLine(found.Summary);
    EXPECT_EQ(line.substr(line.size() - 10), " (stopped)") << line;
    if (phase == GlobalPhase::Sampling) {
      EXPECT_LT(found.Summary.Samples, 3072);
      EXPECT_EQ(found.Summary.LocalFits, 0);
    } else {
      EXPECT_EQ(found.Summary.Samples, 3072);
      EXPECT_LT(found.Summary.LocalFits, 28);
    }
  }
  // Asked before it begins: the start, no sample, whatever the timing.
  GlobalOptions stopped;
  stopped.StopRequested = [] { return true; };
  const GlobalResult kept = fit.Search(start, stopped);
  EXPECT_EQ(kept.Parameters, start);
  EXPECT_EQ(kept.Summary.Samples, 0);
  EXPECT_EQ(GlobalSummaryLine(kept.Summary),
            "Starting values by global search: 0 samples over 5 nonlinear parameters, 0 local "
            "fits, the start kept (stopped)");
}

TEST(GlobalSearch, SkipsTheRegionWhereTheModelFaults) {
  // y = 3 ln(x + 2) - 1 on x = 0..10: every b of 0 or more faults at x = 0, the start too.
  ReferenceProblem logarithm{"logarithm", "a*ln(x-b)+c", {}, {}, {3, -2, -1}, {{0, 1, 2}}, false};
  for (int i = 0; i <= 10; ++i) {
    logarithm.X.push_back(i);
    logarithm.Y.push_back(3 * std::log(i + 2.0) - 1);
  }
  FitCase fit(logarithm);
  const std::vector<double> start = Ones(fit);
  ASSERT_FALSE(std::isfinite(ModelRss(fit.Model, start)));
  const GlobalResult found = fit.Search(start);
  EXPECT_EQ(found.Summary.SeparableNames, (std::vector<std::string>{"a", "c"}));
  EXPECT_GE(testing::CorrectDigits(logarithm, found.Parameters), 8);
}

TEST(GlobalSearch, SamplesEveryParameterWhenTheLinearOnesAreNotConfirmed) {
  const ReferenceProblem boxBod = testing::NistProblems()[4];
  ASSERT_EQ(boxBod.Name, "BoxBOD");
  FitCase fit(boxBod);
  fit.Problem.Linear = {1};  // wrong: the rate b2 is not linear
  fit.Problem.Nonlinear = {0};
  const GlobalResult found = fit.Search(Ones(fit));
  EXPECT_TRUE(found.Summary.SeparableNames.empty());
  EXPECT_EQ(found.Summary.NonlinearParameters, 2);
  EXPECT_GE(testing::CorrectDigits(boxBod, found.Parameters), 6);
}

TEST(GlobalSearch, IsNeverWorseThanTheStart) {
  // From the fit itself every candidate can only tie: the start stands.
  const ReferenceProblem misra = testing::NistProblems().front();
  FitCase fit(misra);
  const GlobalResult first = fit.Search(misra.Certified);
  const GlobalResult again = fit.Search(first.Parameters);
  EXPECT_LE(again.Rss, first.Rss);
  EXPECT_LE(first.Rss, ModelRss(fit.Model, misra.Certified));
}

TEST(GlobalSearch, RanksEveryCandidateOnTheModelsOwnRss) {
  // A local fit that claims an RSS of 0 wherever it ends: the search keeps the candidate whose
  // RSS in the full model is lowest, and reports that RSS.
  const ReferenceProblem misra = testing::NistProblems().front();
  FitCase fit(misra);
  const LocalFit boasting = [](ResidualModel& model, std::span<const double> start,
                               const std::atomic<bool>& stop) {
    LocalFitResult result = RefinementLocalFit()(model, start, stop);
    result.Rss = 0;
    return result;
  };
  const std::vector<double> start = Ones(fit);
  const GlobalResult found = GlobalSearch(fit.Problem, start, fit.Models(), boasting, {});
  const GlobalResult honest = fit.Search(start);
  EXPECT_EQ(found.Rss, ModelRss(fit.Model, found.Parameters));
  EXPECT_EQ(found.Rss, honest.Rss);
  EXPECT_EQ(found.Summary.Best, honest.Summary.Best);
}

TEST(GlobalSearch, RanksTheSamplesOfLargeDataOnAThinnedCopy) {
  // 5000 points of y = 2 + 3 exp(-x/700) with a small deterministic ripple.
  ReferenceProblem decay{"decay", "c+a*exp(-b*x)", {}, {}, {}, {{0, 1, 2}}, false};
  for (int i = 0; i < 5000; ++i) {
    decay.X.push_back(i);
    decay.Y.push_back(2 + 3 * std::exp(-i / 700.0) + 0.01 * std::sin(0.37 * i * i));
  }
  FitCase fit(decay);
  decay.Certified = fit.Fit(std::vector<double>{2, 3, 1 / 700.0}).Parameters;
  int largestStride = 0;
  const ModelFactory copies = fit.Models();
  const ModelFactory counted = [&](int stride) {
    largestStride = std::max(largestStride, stride);
    return copies(stride);
  };
  const GlobalResult found =
      GlobalSearch(fit.Problem, Ones(fit), counted, RefinementLocalFit(), GlobalOptions{});
  EXPECT_EQ(largestStride, 10);
  EXPECT_GE(testing::CorrectDigits(decay, found.Parameters), 6);
  EXPECT_EQ(found.Rss, ModelRss(fit.Model, found.Parameters));
}

TEST(GlobalSearch, SolvesALinearModelInOneSample) {
  // y = 2x + 1 with residuals 0.5, -0.5, -0.5, 0.5, which no line can fit: the fit is 2x + 1.
  ReferenceProblem line{"line", "a*x+b",  {0, 1, 2, 3}, {1.5, 2.5, 4.5, 7.5},
                        {2, 1}, {{0, 1}}, false};
  FitCase fit(line);
  const GlobalResult found = fit.Search(Ones(fit));
  EXPECT_EQ(found.Summary.NonlinearParameters, 0);
  EXPECT_EQ(found.Summary.Samples, 1);
  EXPECT_NEAR(found.Rss, 1.0, 1e-12);
  EXPECT_GE(testing::CorrectDigits(line, found.Parameters), 12);
}

TEST(GlobalSearch, SummaryLine) {
  GlobalSummary summary;
  summary.Samples = 2048;
  summary.NonlinearParameters = 3;
  summary.LocalFits = 12;
  summary.Best = 4;
  EXPECT_EQ(GlobalSummaryLine(summary),
            "Starting values by global search: 2048 samples over 3 nonlinear parameters, 12 "
            "local fits, best from local fit 4");
  summary = {};
  summary.Samples = 1;
  summary.LocalFits = 1;
  summary.Stopped = true;
  EXPECT_EQ(GlobalSummaryLine(summary),
            "Starting values by global search: 1 sample over 0 nonlinear parameters, 1 local "
            "fit, the start kept (stopped)");
}

TEST(GlobalSearchDeathTest, LeavesGslsErrorHandlerOffForTheRefinementAfterIt) {
  // In a fresh process, where the search is the first to touch GSL's handler: afterwards GSL
  // still reports a fault by its return value instead of aborting the program.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const ReferenceProblem misra = testing::NistProblems().front();
  EXPECT_EXIT(
      {
        testing::GlobalStart(misra.Formula, {misra.X, misra.Y}, std::vector<double>{1, 1}, {});
        gsl_matrix* negative = gsl_matrix_alloc(1, 1);
        gsl_matrix_set(negative, 0, 0, -1);
        std::exit(gsl_linalg_cholesky_decomp1(negative) == GSL_EDOM ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(VariableProjection, SolvesTheLinearParametersExactly) {
  // y = 2 + 3 exp(-x/2): with the rate given, the amplitudes follow in one solve.
  std::vector<double> x, y;
  for (int i = 0; i < 10; ++i) {
    x.push_back(i);
    y.push_back(2 + 3 * std::exp(-0.5 * i));
  }
  ResidualModel model = testing::ModelOver("c+a*exp(-b*x)", x, y);
  VariableProjection projection(model, {0, 1});
  std::vector<double> p = {0, 0, 0.5};
  EXPECT_LT(projection.Solve(p), 1e-25);
  EXPECT_NEAR(p[0], 2, 1e-12);
  EXPECT_NEAR(p[1], 3, 1e-12);
  // A column that vanishes gets 0, not a huge value: the RSS is that of the constant alone.
  p = {0, 0, 0.5};
  ResidualModel vanishing = testing::ModelOver("c+a*0*exp(-b*x)", x, y);
  VariableProjection degenerate(vanishing, {0, 1});
  EXPECT_TRUE(std::isfinite(degenerate.Solve(p)));
  EXPECT_EQ(p[1], 0);
}

}  // namespace
}  // namespace orvelle::refine
