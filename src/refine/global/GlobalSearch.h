#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "refine/model/FormulaGraph.h"
#include "refine/Solve.h"
#include "refine/global/LocalFit.h"
#include "refine/global/ParameterRoles.h"

namespace orvelle::refine {

class Executor;

// What the global search works over: which parameters are solved linearly and how the others
// are sampled. Built from the formula by PlanGlobalSearch, or by hand.
struct GlobalProblem {
  std::vector<std::string> Names;   // by parameter
  std::vector<int> Linear;          // separable parameters, solved by linear least squares
  std::vector<int> Nonlinear;       // sampled parameters
  std::vector<SampleRange> Ranges;  // by parameter; those of the nonlinear ones are used
};

// The separable parameters of the formula of graph and the sample ranges of the others for the
// abscissas x of the used points.
GlobalProblem PlanGlobalSearch(const FormulaGraph& graph, std::span<const double> x);

enum class GlobalPhase { Sampling, LocalFits };

struct GlobalProgress {
  GlobalPhase Phase = GlobalPhase::Sampling;
  int Done = 0;        // samples evaluated or local fits finished
  int Total = 0;       // of this phase
  double BestRss = 0;  // the lowest RSS found so far
};

struct GlobalOptions {
  // Quasi-random samples of the nonlinear parameters; 0: 512 per nonlinear parameter and 512
  // more, at most 8192.
  int Samples = 0;
  // Local fits, the one from the start included; 0: 8 plus 4 per nonlinear parameter.
  int MaxLocalFits = 0;
  // The most threads at once, the calling one included, and never more than the executor has;
  // 0: as many as it has. A loop too small to gain from them gets fewer: a problem of a few
  // points runs on the calling thread alone. The result does not depend on it.
  int Threads = 0;
  // The threads the search runs on; null: Executor::Shared().
  Executor* Pool = nullptr;
  // Confirm the separable parameters numerically before relying on them; when the check fails
  // every parameter is sampled.
  bool ConfirmLinear = true;
  // Polled before the sampling and about every 10 ms; true ends the search with the best
  // parameters found so far (before the sampling: the start, with no sample taken).
  std::function<bool()> StopRequested;
  // Called from the calling thread about every 10 ms and at the end of each phase.
  std::function<void(const GlobalProgress&)> Progress;
  // Called on the thread of each sample and each local fit before it starts: a test's hold on
  // the workers, so that what is done when a stop is seen does not depend on the machine.
  std::function<void()> BeforeTask;
};

struct GlobalResult {
  std::vector<double> Parameters;  // never worse than the start: the start itself at worst
  double Rss = 0;                  // of Parameters; infinite when the model faults even there
  GlobalSummary Summary;
};

// Looks for the least-squares minimum of the model from many starting vectors. First confirms
// the linear parameters numerically (ConfirmSeparable; see GlobalOptions). Samples the
// nonlinear parameters on GSL's Sobol sequence over their ranges and solves the linear ones for
// each sample (ranking them on every stride-th point only, so that about 500 points are left,
// where the data have more). Then runs localFit from start as it is, and a projected fit
// (ProjectedFit) from each of the best distinct samples, skipping a sample that lies near a start
// or a minimum already met; localFit finishes from the four lowest distinct valleys those reached.
// Keeps the lowest RSS of the start and all the fits; one lower by no more than a relative 1e-9 is
// a tie, which goes to the earlier (so the same minimum met again, or its mirror image, leaves
// the start or the earlier fit standing). The samples and the
// fits run on the executor's threads, each with its own model from makeModel (made on the calling
// thread). The fits are chosen in batches of a fixed size in a fixed order and each depends on its
// start alone, so the result does not depend on the number of threads or on timing (a stop aside);
// with more threads than a batch, fits from the samples the next batches will likely take run
// ahead, and those the batches skip are dropped. start holds every parameter (the model's
// ParameterCount values); problem must describe the same parameters. Turns GSL's error handler off
// for good, as the refinement does. Rethrows what makeModel or localFit throw.
GlobalResult GlobalSearch(const GlobalProblem& problem, std::span<const double> start,
                          const ModelFactory& makeModel, const LocalFit& localFit,
                          const GlobalOptions& options);

}  // namespace orvelle::refine
