#pragma once

#include <string>
#include <vector>

namespace orvelle::refine {

// The figures of one global search, for the report.
struct GlobalSummary {
  int Samples = 0;  // evaluated
  int NonlinearParameters = 0;
  // Finished: the local fit from the start, and one fit per sample fitted (a projected fit,
  // which the local fit finishes for the few lowest valleys).
  int LocalFits = 0;
  // The local fit (counted from 1 in the order they were started: fit 1 from the caller's
  // start, then by the samples' rank) whose result was kept, 0 when none improved on the start.
  int Best = 0;
  // The sample (counted from 1) whose values were kept when neither the start nor a fit was
  // better, as after a stop during the sampling; 0 otherwise.
  int BestSample = 0;
  std::vector<std::string> SeparableNames;
  bool Stopped = false;
};

// "Starting values by global search: 2048 samples over 3 nonlinear parameters, 12 local fits,
// best from local fit 4"; the end reads "best from sample 17" or "the start kept" when no fit
// improved on those, and " (stopped)" follows after a stop.
std::string GlobalSummaryLine(const GlobalSummary& summary);

}  // namespace orvelle::refine
