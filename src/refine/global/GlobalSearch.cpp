#include "refine/global/GlobalSearch.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numeric>

#include "refine/exec/Executor.h"
#include "refine/global/ProjectedFit.h"
#include "refine/global/SeparableParameters.h"
#include "refine/global/SobolSequence.h"
#include "refine/global/VariableProjection.h"
#include "refine/local/GslHandles.h"
#include "refine/local/LeastSquares.h"

namespace orvelle::refine {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Local fits are chosen in batches of this size whatever the number of threads, so that which
// samples are skipped depends on the earlier batches alone.
constexpr int kFitBatch = 4;
// The candidate of the local fit from the start; the others are the samples by index.
constexpr int kFromStart = -1;
// Two samples closer than this in every sample coordinate lie in one basin.
constexpr double kBasinRadius = 0.05;
// The samples are ranked on at most about this many points.
constexpr int kSamplingPoints = 500;
// Steps of the projected fit that carries a sample into its valley.
constexpr int kProjectedIterations = 60;
// The local fit finishes from this many of the lowest distinct valleys.
constexpr int kFinishedValleys = 4;
// A thread joins a loop only for at least about this much work, in evaluations of one point's
// residual and one parameter's derivative (some 20 ns each): on less it costs more than it saves.
constexpr double kWorkPerThread = 50000;
// The work of a projected or local fit, in units of a sample's.
constexpr double kFitWork = 250;
// Two valleys whose RSS agree to rounding are one.
constexpr double kSameMinimum = kRoundingRss;

int DefaultSamples(int nonlinear) { return std::min(8192, 512 * (nonlinear + 1)); }
int DefaultLocalFits(int nonlinear) { return 8 + 4 * nonlinear; }

void LowerTo(std::atomic<double>& best, double value) {
  double current = best.load();
  while (value < current && !best.compare_exchange_weak(current, value)) {
  }
}

// A fit's own RSS may come from a projected or intermediate computation, where cancellation can
// wipe out y (a - exp(b) with both huge): every candidate is ranked on the full model's RSS at its
// parameters instead, infinite where the model faults there (a NaN fit as well).
void Rerank(ResidualModel& model, LocalFitResult& fit) {
  fit.Rss = ModelRss(model, fit.Parameters);
}

// Lower than best by more than rounding: the same minimum met again, or its mirror image (terms
// swapped, signs that cancel), does not replace an earlier candidate.
bool Lower(double rss, double best) { return rss < best * (1 - kSameMinimum); }

// The sample coordinates of the nonlinear parameters of p.
std::vector<double> CoordinatesOf(const GlobalProblem& problem, const std::vector<int>& nonlinear,
                                  std::span<const double> p) {
  std::vector<double> u;
  for (int k : nonlinear) u.push_back(problem.Ranges[k].CoordinateOf(p[k]));
  return u;
}

bool NearAny(const std::vector<std::vector<double>>& known, std::span<const double> u) {
  return std::any_of(known.begin(), known.end(), [u](const std::vector<double>& v) {
    for (std::size_t j = 0; j < u.size(); ++j) {
      if (std::fabs(u[j] - v[j]) >= kBasinRadius) return false;
    }
    return true;
  });
}

// Confirms the separable parameters at the start or, where the model faults there, at the first
// of a few sample points where it does not; false when it faults at all of them.
bool ConfirmedSeparable(ResidualModel& model, const GlobalProblem& problem,
                        std::span<const double> start) {
  constexpr int kTries = 16;
  const int dimension = static_cast<int>(problem.Nonlinear.size());
  const std::vector<double> points =
      dimension == 0 ? std::vector<double>{} : SobolPoints(dimension, kTries);
  std::vector<double> p(start.begin(), start.end());
  for (int t = 0; t <= kTries; ++t) {
    if (t > 0) {
      if (dimension == 0) break;
      for (int j = 0; j < dimension; ++j) {
        const int k = problem.Nonlinear[j];
        p[k] = problem.Ranges[k].ValueAt(points[std::size_t(t - 1) * dimension + j]);
      }
    }
    if (std::isfinite(ModelRss(model, p))) return ConfirmSeparable(model, p, problem.Linear);
  }
  return false;
}

// One global search: its workers' models and solvers, the samples and the fits.
class GlobalRun {
 public:
  GlobalRun(const GlobalProblem& problem, std::span<const double> start,
            const ModelFactory& makeModel, const LocalFit& localFit, const GlobalOptions& options)
      : Problem(problem),
        Start(start),
        Local(localFit),
        Options(options),
        MakeModel(makeModel),
        Pool(options.Pool ? *options.Pool : Executor::Shared()),
        // A formula linear in every parameter has one candidate to sample: its workers' models
        // would cost more than the whole search.
        Threads(
            problem.Nonlinear.empty()
                ? 1
                : std::min(options.Threads > 0 ? options.Threads : Pool.Threads(), Pool.Threads())),
        Linear(problem.Linear),
        Nonlinear(problem.Nonlinear) {
    Models.push_back(makeModel(1));
    // Ranking the samples needs no more points than this; the fits use them all.
    SamplingStride = (Models.front()->PointCount() + kSamplingPoints - 1) / kSamplingPoints;
  }

  GlobalResult Run() {
    ConfirmLinear();
    Result.Parameters.assign(Start.begin(), Start.end());
    Result.Rss = ModelRss(*Models.front(), Start);
    BestRss = Result.Rss;
    Summary().NonlinearParameters = Dimension();
    for (int k : Linear) Summary().SeparableNames.push_back(Problem.Names[k]);
    // A stop asked for before the search begins keeps the start, whatever the timing.
    if (Options.StopRequested && Options.StopRequested()) {
      Summary().Stopped = true;
      return std::move(Result);
    }
    Sample();
    // With every parameter separable the one sample is the least-squares solution itself.
    if (Dimension() > 0) {
      FitCandidates();
      FinishValleys();
    }
    KeepBest();
    return std::move(Result);
  }

 private:
  struct FitRecord {
    LocalFitResult Fit;
    bool Finished = false;
  };

  // The fits the batches take, as far as the fits done so far decide them.
  struct FitPlan {
    std::vector<int> Candidates;  // in fit order: kFromStart, then samples
    int Fitted = 0;               // of Candidates
    // The first batch's candidates not fitted yet, then those the next batches will likely take.
    std::vector<int> Missing;
    int Needed = 0;  // of Missing, those of the first batch
  };

  // The samples in rank order that lie near no known point, for the fits.
  struct Picker {
    std::vector<std::vector<double>> Known;
    std::size_t Cursor = 0;
  };

  GlobalSummary& Summary() { return Result.Summary; }
  int Dimension() const { return static_cast<int>(Nonlinear.size()); }
  // The threads worth giving tasks tasks of work each (see kWorkPerThread).
  int Workers(int tasks, double work) const {
    const double worth = std::floor(tasks * work / kWorkPerThread);
    return std::max(1, static_cast<int>(std::min<double>({worth, double(Threads), double(tasks)})));
  }
  // A sample's work: every parameter's column at the points it is ranked on.
  double SampleWork() const {
    const int points = (Models.front()->PointCount() + SamplingStride - 1) / SamplingStride;
    return double(points) * Models.front()->ParameterCount();
  }
  double FitWork() const {
    return kFitWork * Models.front()->PointCount() * Models.front()->ParameterCount();
  }

  // Models for workers workers, made here on the calling thread, as the factory need not be
  // safe to call from several threads.
  void ProvideModels(int workers) {
    while (static_cast<int>(Models.size()) < workers) Models.push_back(MakeModel(1));
    while (SamplingStride > 1 && static_cast<int>(SamplingModels.size()) < workers) {
      SamplingModels.push_back(MakeModel(SamplingStride));
    }
  }

  // Without confirmation every parameter is sampled.
  void ConfirmLinear() {
    if (!Options.ConfirmLinear || Linear.empty() ||
        ConfirmedSeparable(*Models.front(), Problem, Start)) {
      return;
    }
    Linear.clear();
    Nonlinear.resize(Models.front()->ParameterCount());
    std::iota(Nonlinear.begin(), Nonlinear.end(), 0);
  }

  // Polls the caller's stop and reports progress for ParallelFor.
  std::function<bool(int)> Poll(GlobalPhase phase, int offset, int total) {
    return [this, phase, offset, total](int done) {
      if (Options.Progress) Options.Progress({phase, offset + done, total, BestRss.load()});
      return Options.StopRequested && Options.StopRequested();
    };
  }

  // Each sample's linear parameters solved and its RSS stored by its index, on a thinned copy
  // of large data; then the samples ordered by RSS.
  void Sample() {
    const int dimension = Dimension();
    SampleCount =
        dimension == 0 ? 1 : (Options.Samples > 0 ? Options.Samples : DefaultSamples(dimension));
    if (dimension > 0) Points = SobolPoints(dimension, SampleCount);
    const int workers = dimension == 0 ? 1 : Workers(SampleCount, SampleWork());
    ProvideModels(workers);
    std::vector<std::unique_ptr<VariableProjection>> solvers;
    for (auto& model : SamplingModels.empty() ? Models : SamplingModels) {
      solvers.push_back(std::make_unique<VariableProjection>(*model, Linear));
    }
    SampleParameters.resize(SampleCount);
    SampleRss.assign(SampleCount, kInfinity);
    std::vector<char> sampled(SampleCount, 0);
    const auto task = [&](int i, int worker) {
      if (Options.BeforeTask) Options.BeforeTask();
      std::vector<double> p(Start.begin(), Start.end());
      for (int j = 0; j < dimension; ++j) {
        p[Nonlinear[j]] = Problem.Ranges[Nonlinear[j]].ValueAt(Coordinates(i)[j]);
      }
      const double rss = solvers[worker]->Solve(p);
      SampleParameters[i] = std::move(p);
      SampleRss[i] = rss;
      sampled[i] = 1;
      if (SamplingModels.empty()) LowerTo(BestRss, rss);  // a thinned RSS is no RSS of the data
    };
    const std::function<bool(int)> poll = Poll(GlobalPhase::Sampling, 0, SampleCount);
    if (dimension == 0) {  // one linear solve, cheaper than starting a thread for it
      if (!Stop.load()) task(0, 0);
      Summary().Stopped = poll(sampled[0]) || !sampled[0];
    } else {
      Summary().Stopped = !Pool.ParallelFor(SampleCount, workers, task, poll, Stop);
    }
    Summary().Samples = static_cast<int>(std::count(sampled.begin(), sampled.end(), 1));
    for (int i = 0; i < SampleCount; ++i) {
      if (sampled[i] && std::isfinite(SampleRss[i])) Order.push_back(i);
    }
    std::stable_sort(Order.begin(), Order.end(),
                     [&](int a, int b) { return SampleRss[a] < SampleRss[b]; });
  }

  std::span<const double> Coordinates(int sample) const {
    return {Points.data() + std::size_t(sample) * Dimension(), std::size_t(Dimension())};
  }

  // The local fit from the start, and projected fits from the best samples, in batches; a
  // sample near a start or a minimum already met is skipped. Each round fits what the next batch
  // lacks and, with threads to spare, the samples the batches after it will likely take; every
  // fit is kept by its candidate, so the batches replayed over them take what they would take
  // fitted one at a time.
  void FitCandidates() {
    if (Summary().Stopped) return;
    MaxFits = Options.MaxLocalFits > 0 ? Options.MaxLocalFits : DefaultLocalFits(Dimension());
    SampleFits.resize(SampleCount);
    std::vector<std::unique_ptr<ProjectedFit>> projected;
    FitPlan plan = PlanFits();
    while (!plan.Missing.empty()) {
      const int tasks = static_cast<int>(plan.Missing.size());
      const int workers = Workers(tasks, FitWork());
      ProvideModels(workers);
      for (int w = static_cast<int>(projected.size()); w < workers; ++w) {
        projected.push_back(std::make_unique<ProjectedFit>(*Models[w], Linear, Nonlinear));
      }
      const auto task = [&](int i, int worker) {
        if (Options.BeforeTask) Options.BeforeTask();
        // The start goes to the local fit as it is; a sample is carried into its valley.
        const int candidate = plan.Missing[i];
        FitRecord& record = FitOf(candidate);
        record.Fit = candidate == kFromStart ? Local(*Models[worker], Start, Stop)
                                             : projected[worker]->Fit(SampleParameters[candidate],
                                                                      Stop, kProjectedIterations);
        Rerank(*Models[worker], record.Fit);
        record.Finished = true;
        if (i < plan.Needed) LowerTo(BestRss, record.Fit.Rss);  // one run ahead may be dropped
      };
      const bool completed = Pool.ParallelFor(
          tasks, workers, task, Poll(GlobalPhase::LocalFits, plan.Fitted, Total()), Stop);
      plan = PlanFits();
      if (!completed) {
        Summary().Stopped = true;
        break;
      }
    }
    for (int candidate : plan.Candidates) Fits.push_back(std::move(FitOf(candidate)));
    Summary().LocalFits = plan.Fitted;
  }

  FitRecord& FitOf(int candidate) {
    return candidate == kFromStart ? StartFit : SampleFits[candidate];
  }

  // Replays the batches over the fits done so far, up to the first batch with a candidate not
  // fitted yet; then guesses, up to one per thread, the candidates after it as if its missing
  // fits met no new minimum.
  FitPlan PlanFits() {
    FitPlan plan;
    Picker picker;
    int counted = 0;  // the fits of the batches before
    while (counted < MaxFits) {
      std::vector<int> batch;
      if (plan.Candidates.empty()) {
        batch.push_back(kFromStart);
        picker.Known.push_back(CoordinatesOf(Problem, Nonlinear, Start));
      }
      Pick(picker, batch, std::min(kFitBatch, MaxFits - counted));
      if (batch.empty()) break;
      plan.Candidates.insert(plan.Candidates.end(), batch.begin(), batch.end());
      for (int candidate : batch) {
        const FitRecord& record = FitOf(candidate);
        if (!record.Finished) {
          plan.Missing.push_back(candidate);
          continue;
        }
        ++plan.Fitted;
        LowerTo(BestRss, record.Fit.Rss);
        if (std::isfinite(record.Fit.Rss)) {
          picker.Known.push_back(CoordinatesOf(Problem, Nonlinear, record.Fit.Parameters));
        }
      }
      if (!plan.Missing.empty()) {
        plan.Needed = static_cast<int>(plan.Missing.size());
        GuessAhead(picker, plan, MaxFits - counted - static_cast<int>(batch.size()));
        break;
      }
      counted += static_cast<int>(batch.size());
    }
    return plan;
  }

  // Adds to plan.Missing, up to one candidate per thread worth a fit, those not fitted yet of the
  // next room candidates the batches would take if the missing fits met no new minimum; the minima
  // of those fitted ahead already count, as they will once their batch is done.
  void GuessAhead(Picker& picker, FitPlan& plan, int room) const {
    std::vector<int> ahead;
    const int threads = Workers(Threads, FitWork());
    while (static_cast<int>(plan.Missing.size()) < threads &&
           static_cast<int>(ahead.size()) < room) {
      const int taken = static_cast<int>(ahead.size());
      Pick(picker, ahead, taken + 1);
      if (static_cast<int>(ahead.size()) == taken) break;  // no sample left
      const FitRecord& record = SampleFits[ahead.back()];
      if (!record.Finished) {
        plan.Missing.push_back(ahead.back());
      } else if (std::isfinite(record.Fit.Rss)) {
        picker.Known.push_back(CoordinatesOf(Problem, Nonlinear, record.Fit.Parameters));
      }
    }
  }

  // Appends to picks, up to limit, the next samples by rank that lie near no known point.
  void Pick(Picker& picker, std::vector<int>& picks, int limit) const {
    while (static_cast<int>(picks.size()) < limit && picker.Cursor < Order.size()) {
      const int i = Order[picker.Cursor++];
      if (NearAny(picker.Known, Coordinates(i))) continue;
      picker.Known.emplace_back(Coordinates(i).begin(), Coordinates(i).end());
      picks.push_back(i);
    }
  }

  int Total() const { return MaxFits + kFinishedValleys; }

  // The local fit finishes from the lowest distinct valleys the projected fits reached.
  void FinishValleys() {
    std::vector<int> valleys;
    for (int i = 1; i < static_cast<int>(Fits.size()); ++i) {
      if (Fits[i].Finished && std::isfinite(Fits[i].Fit.Rss)) valleys.push_back(i);
    }
    std::stable_sort(valleys.begin(), valleys.end(),
                     [&](int a, int b) { return Fits[a].Fit.Rss < Fits[b].Fit.Rss; });
    std::vector<int> chosen;
    for (int i : valleys) {
      if (int(chosen.size()) == kFinishedValleys) break;
      const bool seen = std::any_of(chosen.begin(), chosen.end(), [&](int j) {
        return std::fabs(Fits[i].Fit.Rss - Fits[j].Fit.Rss) <= kSameMinimum * Fits[j].Fit.Rss;
      });
      if (!seen) chosen.push_back(i);
    }
    if (Summary().Stopped || chosen.empty()) return;
    const int tasks = static_cast<int>(chosen.size());
    const int workers = Workers(tasks, FitWork());
    ProvideModels(workers);
    std::vector<FitRecord> finished(chosen.size());
    const auto task = [&](int i, int worker) {
      if (Options.BeforeTask) Options.BeforeTask();
      finished[i].Fit = Local(*Models[worker], Fits[chosen[i]].Fit.Parameters, Stop);
      Rerank(*Models[worker], finished[i].Fit);
      finished[i].Finished = true;
      LowerTo(BestRss, finished[i].Fit.Rss);
    };
    Summary().Stopped = !Pool.ParallelFor(
        tasks, workers, task, Poll(GlobalPhase::LocalFits, Summary().LocalFits, Total()), Stop);
    for (std::size_t i = 0; i < chosen.size(); ++i) {
      // The local fit's end is the more precise one where the two agree to rounding.
      if (finished[i].Finished && !Lower(Fits[chosen[i]].Fit.Rss, finished[i].Fit.Rss)) {
        Fits[chosen[i]].Fit = std::move(finished[i].Fit);
      }
    }
  }

  // The lowest RSS of the start and the fits, the earliest on a tie; after a stop in the
  // sampling, the best sample too.
  void KeepBest() {
    for (std::size_t i = 0; i < Fits.size(); ++i) {
      if (Fits[i].Finished && Lower(Fits[i].Fit.Rss, Result.Rss)) {
        Result.Rss = Fits[i].Fit.Rss;
        Result.Parameters = Fits[i].Fit.Parameters;
        Summary().Best = static_cast<int>(i) + 1;
      }
    }
    if (Order.empty()) return;
    const std::vector<double>& p = SampleParameters[Order.front()];
    const double rss = ModelRss(*Models.front(), p);
    if (Lower(rss, Result.Rss)) {
      Result.Rss = rss;
      Result.Parameters = p;
      Summary().Best = 0;
      Summary().BestSample = Order.front() + 1;
    }
  }

  const GlobalProblem& Problem;
  std::span<const double> Start;
  const LocalFit& Local;
  const GlobalOptions& Options;
  const ModelFactory& MakeModel;
  Executor& Pool;
  const int Threads;
  std::vector<std::unique_ptr<ResidualModel>> Models;          // one per worker
  std::vector<std::unique_ptr<ResidualModel>> SamplingModels;  // thinned, for large data
  int SamplingStride = 1;
  std::vector<int> Linear;
  std::vector<int> Nonlinear;
  std::atomic<bool> Stop{false};
  std::atomic<double> BestRss{kInfinity};  // for the progress reports
  GlobalResult Result;

  int SampleCount = 0;
  std::vector<double> Points;  // the samples' coordinates, row-major
  std::vector<std::vector<double>> SampleParameters;
  std::vector<double> SampleRss;
  std::vector<int> Order;  // the finite samples by RSS, the earlier on a tie
  int MaxFits = 0;
  FitRecord StartFit;
  std::vector<FitRecord> SampleFits;  // by sample, those fitted
  std::vector<FitRecord> Fits;        // by fit: the start's first, then by sample rank
};

}  // namespace

GlobalProblem PlanGlobalSearch(const FormulaGraph& graph, std::span<const double> x) {
  const SeparableParameters separable = FindSeparableParameters(graph);
  return {graph.ParameterNames(), separable.Linear, separable.Nonlinear,
          PlanSampleRanges(graph, MeasureData(x))};
}

GlobalResult GlobalSearch(const GlobalProblem& problem, std::span<const double> start,
                          const ModelFactory& makeModel, const LocalFit& localFit,
                          const GlobalOptions& options) {
  KeepGslErrorHandlerOff();
  return GlobalRun(problem, start, makeModel, localFit, options).Run();
}

}  // namespace orvelle::refine
