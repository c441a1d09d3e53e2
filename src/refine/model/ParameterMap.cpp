/*
 * Converts between the solver's short coordinate vector and the model's full parameter vector.
 * Free and Bounds run in parallel: entry j of both belongs to coordinate j, and Free[j] is its
 * place in the full vector.
 */
#include "refine/model/ParameterMap.h"

#include <utility>

namespace orvelle::refine {

ParameterMap::ParameterMap(std::vector<double> held, std::vector<int> free,
                           std::vector<BoundTransform> bounds)
    : Held(std::move(held)), Free(std::move(free)), Bounds(std::move(bounds)) {}

void ParameterMap::ToFull(std::span<const double> u, std::span<double> full) const {
  // Held values go in first, since the entries at free indices are stale and must be overwritten.
  for (std::size_t k = 0; k < Held.size(); ++k) full[k] = Held[k];
  for (std::size_t j = 0; j < Free.size(); ++j) full[Free[j]] = Bounds[j].ToValue(u[j]);
}

std::vector<double> ParameterMap::ToFull(std::span<const double> u) const {
  std::vector<double> full(Held.size());
  ToFull(u, full);
  return full;
}

std::vector<double> ParameterMap::ToCoordinates(std::span<const double> full) const {
  std::vector<double> u;
  for (std::size_t j = 0; j < Free.size(); ++j) u.push_back(Bounds[j].ToCoordinate(full[Free[j]]));
  return u;
}

std::vector<double> ParameterMap::ToStart(std::span<const double> full) const {
  std::vector<double> u;
  for (std::size_t j = 0; j < Free.size(); ++j) u.push_back(Bounds[j].Inside(full[Free[j]]));
  return u;
}

void ParameterMap::Slopes(std::span<const double> u, std::span<double> slopes) const {
  for (std::size_t j = 0; j < Free.size(); ++j) slopes[j] = Bounds[j].Slope(u[j]);
}

ParameterMap ParameterMap::Unbounded() const {
  // A default BoundTransform has infinite bounds, which makes it the identity.
  return ParameterMap(Held, Free, std::vector<BoundTransform>(Free.size()));
}

ParameterMap ParameterMap::Holding(int j, double value) const {
  ParameterMap held = *this;
  held.Held[Free[j]] = value;
  // Both lists lose entry j to stay parallel, so later coordinates move down: holding j = 1 of {0,
  // 2, 3} leaves {0, 3}.
  held.Free.erase(held.Free.begin() + j);
  held.Bounds.erase(held.Bounds.begin() + j);
  return held;
}

}  // namespace orvelle::refine
