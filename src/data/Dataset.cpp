/*
 * Grows the parallel vectors of a data set one point at a time and copies out the used points
 * through the same Add.
 */
#include "data/Dataset.h"

#include <cmath>
#include <limits>

namespace orvelle::data {

void Dataset::Add(double x, double y, bool used, std::optional<double> sigma) {
  // The first sigma given makes the column, NaN for the points before it.
  if (sigma || HasSigma()) {
    // This runs before X grows, so X.size() counts the earlier points: a first sigma on the third
    // point gives NaN, NaN, sigma.
    Sigma.resize(X.size(), std::numeric_limits<double>::quiet_NaN());
    Sigma.push_back(sigma.value_or(std::numeric_limits<double>::quiet_NaN()));
  }
  X.push_back(x);
  Y.push_back(y);
  Used.push_back(used);
}

bool Dataset::HasUsedSigma() const {
  for (std::size_t i = 0; i < Sigma.size(); ++i) {
    if (Used[i] && !std::isnan(Sigma[i])) return true;
  }
  return false;
}

Dataset Dataset::UsedPoints() const {
  Dataset used;
  used.XName = XName;
  used.YName = YName;
  for (std::size_t i = 0; i < Size(); ++i) {
    if (!Used[i]) continue;
    std::optional<double> sigma;
    if (HasSigma() && !std::isnan(Sigma[i])) sigma = Sigma[i];
    used.Add(X[i], Y[i], true, sigma);
  }
  // Add makes no column when no used point has a sigma; this one keeps HasSigma true for a
  // non-empty copy.
  if (HasSigma() && used.Sigma.empty()) {
    used.Sigma.assign(used.Size(), std::numeric_limits<double>::quiet_NaN());
  }
  return used;
}

}  // namespace orvelle::data
