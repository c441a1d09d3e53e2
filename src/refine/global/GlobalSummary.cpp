/*
 * Builds the report line for a search from left to right: the counts, the source of the kept
 * values, then the stop mark.
 */
#include "refine/Solve.h"

namespace orvelle::refine {

std::string GlobalSummaryLine(const GlobalSummary& summary) {
  // Only exactly 1 takes the singular, so zero reads "0 samples".
  const auto counted = [](int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  std::string line =
      "Starting values by global search: " + counted(summary.Samples, "sample", "samples") +
      " over " +
      counted(summary.NonlinearParameters, "nonlinear parameter", "nonlinear parameters") + ", " +
      counted(summary.LocalFits, "local fit", "local fits") + ", ";
  // Fits and samples count from 1, so 0 means none; a fit takes precedence if both are set.
  if (summary.Best > 0) {
    line += "best from local fit " + std::to_string(summary.Best);
  } else if (summary.BestSample > 0) {
    line += "best from sample " + std::to_string(summary.BestSample);
  } else {
    line += "the start kept";
  }
  if (summary.Stopped) line += " (stopped)";
  return line;
}

}  // namespace orvelle::refine
