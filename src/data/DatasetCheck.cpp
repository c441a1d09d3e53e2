/*
 * Checks a data set before a fit and returns either a passing TableCheck or the first message that
 * applies. CheckDataset looks at the number and spread of the used points, CheckDatasetSigma at
 * their sigmas. Both skip unused points and leave the data unchanged.
 */
#include "data/DatasetCheck.h"

#include <cmath>
#include <string>
#include <vector>

#include "common/Real6.h"
#include "data/TableMessages.h"

namespace orvelle::data {
namespace {

// Whether any used value differs from `last`, visiting them in order as the table does (so an
// overflow is met at the same value).
bool Varies(const std::vector<double>& values, const std::vector<bool>& used, std::size_t end,
            Real6 last) {
  for (std::size_t i = 0; i < end; ++i) {
    if (used[i] && Real6(values[i]) != last) return true;
  }
  return false;
}

}  // namespace

TableCheck CheckDataset(const Dataset& data) {
  std::size_t usedCount = 0, last = 0;
  for (std::size_t i = 0; i < data.Size(); ++i) {
    if (!data.Used[i]) continue;
    ++usedCount;
    last = i;
  }
  if (usedCount < 2) return TableCheck{false, std::string(kTooFewPointsMessage)};
  // The last used point is the reference: a single used value that differs from it proves spread.
  // The count check above ensures that last is the index of a used point.
  const Real6 lastX(data.X[last]);
  const Real6 lastY(data.Y[last]);
  if (!Varies(data.Y, data.Used, last + 1, lastY)) {
    return TableCheck{false, std::string(kYConstMessage)};
  }
  if (!Varies(data.X, data.Used, last + 1, lastX)) {
    return TableCheck{false, std::string(kXConstMessage)};
  }
  return TableCheck{};
}

TableCheck CheckDatasetSigma(const Dataset& data) {
  // Past this line Sigma is not empty, so it has an entry for every point and Sigma[i] below is in
  // range.
  if (!data.HasUsedSigma()) return TableCheck{};
  for (std::size_t i = 0; i < data.Size(); ++i) {
    if (!data.Used[i]) continue;
    const std::string point = "Point " + std::to_string(i + 1);
    const double sigma = data.Sigma[i];
    if (std::isnan(sigma)) return TableCheck{false, point + std::string(kNoSigmaSuffix)};
    if (!IsUsableSigma(sigma)) {
      return TableCheck{false, point + std::string(kSigmaNotPositiveSuffix)};
    }
  }
  return TableCheck{};
}

}  // namespace orvelle::data
