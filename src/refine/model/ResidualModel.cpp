/*
 * Evaluates a formula over data points as residuals, divided by each point's sigma when weighted,
 * with the Jacobian scaled alike. With a parameter map set, the caller's vector holds only the
 * free parameters: it is expanded to the full one, the unmapped evaluation runs, and the free
 * parameters' Jacobian columns are picked out and scaled. The map and its buffers are members that
 * change during a call, so one model must not be evaluated by two threads at once.
 */
#include "refine/model/ResidualModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace orvelle::refine {

ResidualModel::ResidualModel(const PreciseModel& model, Observations data)
    : Model(model),
      X(data.X.begin(), data.X.end()),
      Y(data.Y.begin(), data.Y.end()),
      Sigma(data.Sigma.begin(), data.Sigma.end()),
      Columns(Model, X) {}

bool ResidualModel::Values(std::span<const double> p, std::span<double> values) {
  if (Map) {
    Map->ToFull(p, Full);
    return Columns.Values(Full, values);
  }
  return Columns.Values(p, values);
}

bool ResidualModel::Residuals(std::span<const double> p, std::span<double> r,
                              std::span<double> jacobian) {
  if (Map) return MappedResiduals(p, r, jacobian);
  const bool evaluated =
      jacobian.empty() ? Columns.Values(p, r) : Columns.ValuesAndJacobian(p, r, jacobian);
  // Runs after a fault too, so r is altered either way and only the return value tells whether it
  // can be used.
  for (std::size_t i = 0; i < X.size(); ++i) r[i] -= Y[i];
  if (Weighted()) Weigh(r, jacobian);
  return evaluated;
}

double ResidualModel::Rss(std::span<const double> p, std::span<double> values) {
  if (!Residuals(p, values)) return std::numeric_limits<double>::quiet_NaN();
  return SumOfSquares(values);
}

void ResidualModel::Weigh(std::span<double> r, std::span<double> jacobian) const {
  const std::size_t m = jacobian.empty() ? 0 : ParameterCount();
  for (std::size_t i = 0; i < X.size(); ++i) {
    r[i] /= Sigma[i];
    for (std::size_t j = 0; j < m; ++j) jacobian[i * m + j] /= Sigma[i];
  }
}

double ResidualModel::TotalSumOfSquares() const {
  if (Weighted()) {
    double weights = 0, weighted = 0;
    for (std::size_t i = 0; i < Y.size(); ++i) {
      // For Y = 0 and 4 with sigma 1 and 2 the weights are 1 and 0.25, the mean is 0.8 and the sum
      // is 0.64 + 2.56 = 3.2.
      const double w = 1 / (Sigma[i] * Sigma[i]);
      weights += w;
      weighted += w * Y[i];
    }
    const double mean = weighted / weights;
    double tss = 0;
    for (std::size_t i = 0; i < Y.size(); ++i) {
      const double d = (Y[i] - mean) / Sigma[i];
      tss += d * d;
    }
    return tss;
  }
  const auto n = static_cast<double>(Y.size());
  double mean = 0;
  for (double y : Y) mean += y / n;
  double tss = 0;
  for (double y : Y) tss += (y - mean) * (y - mean);
  return tss;
}

bool ResidualModel::HasAbscissas(std::span<const double> x) const {
  // Compares bits, not values: 0 and -0 count as different, and a NaN matches an identical NaN.
  return x.size() == X.size() &&
         (x.empty() || std::memcmp(x.data(), X.data(), x.size() * sizeof(double)) == 0);
}

void ResidualModel::SetOrdinates(std::span<const double> y, std::span<const double> sigma) {
  Y.assign(y.begin(), y.end());
  Sigma.assign(sigma.begin(), sigma.end());
  Map.reset();
}

ResidualModel ResidualModel::Thinned(int stride) const {
  std::vector<double> x, y, sigma;
  for (std::size_t i = 0; i < X.size(); i += std::max(stride, 1)) {
    x.push_back(X[i]);
    y.push_back(Y[i]);
    if (Weighted()) sigma.push_back(Sigma[i]);
  }
  ResidualModel thinned(Model, {x, y, sigma});
  if (Map) thinned.Constrain(*Map);
  return thinned;
}

void ResidualModel::Constrain(ParameterMap map) {
  // The counts must be read before map is moved from.
  Full.assign(map.FullCount(), 0);
  FullJacobian.assign(X.size() * map.FullCount(), 0);
  Slopes.assign(map.FreeCount(), 0);
  Map = std::move(map);
}

bool ResidualModel::MappedResiduals(std::span<const double> u, std::span<double> r,
                                    std::span<double> jacobian) {
  Map->ToFull(u, Full);
  // The full model's own evaluation, weights and all, then its free columns by the chain rule.
  std::optional<ParameterMap> map;
  // With the map taken out, Residuals follows its unmapped path; left in place, it would call this
  // method again without end.
  map.swap(Map);  // moves the vectors, allocates nothing
  const bool evaluated =
      Residuals(Full, r, jacobian.empty() ? std::span<double>{} : std::span<double>(FullJacobian));
  map.swap(Map);
  if (jacobian.empty()) return evaluated;
  Map->Slopes(u, Slopes);
  const std::vector<int>& free = Map->FreeIndices();
  const std::size_t n = Full.size(), f = free.size();
  for (std::size_t i = 0; i < X.size(); ++i) {
    for (std::size_t j = 0; j < f; ++j) {
      // With 3 full parameters of which 0 and 2 are free, column 1 of the result comes from column
      // 2 of FullJacobian, which already includes the weights.
      jacobian[i * f + j] = FullJacobian[i * n + free[j]] * Slopes[j];
    }
  }
  return evaluated;
}

double ModelRss(ResidualModel& model, std::span<const double> p) {
  std::vector<double> r(model.PointCount());
  const double rss = model.Rss(p, r);
  // A fault's NaN and an overflow both become infinity, which compares as worse than every finite
  // RSS, as NaN would not.
  return std::isfinite(rss) ? rss : std::numeric_limits<double>::infinity();
}

}  // namespace orvelle::refine
