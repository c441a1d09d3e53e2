#include <cmath>
#include <string>
#include <vector>

#include "refine/Solve.h"

namespace orvelle::refine {
namespace {

// A parameter with a standard error above its magnitude that trades off against another one
// this closely lies along a valley of nearly equal RSS: the fit is near a degenerate limit (two
// exponential terms merging, an amplitude and a rate running off together) rather than at a
// minimum that fixes it. A parameter near 0 that is merely small against its error is not
// warned about, since its correlation with the others stays lower.
constexpr double kTradeOff = 0.99;

bool TradesOff(const FitStatistics& s, std::size_t j) {
  for (std::size_t k = 0; k < s.Correlation[j].size(); ++k) {
    if (k != j && std::fabs(s.Correlation[j][k]) > kTradeOff) return true;  // false for NaN
  }
  return false;
}

}  // namespace

std::vector<std::string> PoorlyDeterminedNames(const Refinement& refinement) {
  std::vector<std::string> names;
  if (!refinement.Statistics || !refinement.Statistics->NoErrors.empty()) return names;
  const FitStatistics& s = *refinement.Statistics;
  const std::vector<double>& p = refinement.Result.Parameters;
  for (std::size_t j = 0; j < s.Errors.size() && j < p.size() && j < refinement.Names.size(); ++j) {
    const std::optional<double>& error = s.Errors[j].StdError;
    if (error && *error > std::fabs(p[j]) && j < s.Correlation.size() && TradesOff(s, j)) {
      names.push_back(refinement.Names[j]);
    }
  }
  return names;
}

}  // namespace orvelle::refine
