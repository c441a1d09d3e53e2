#pragma once

#include <span>
#include <vector>

#include "refine/model/BoundTransform.h"

namespace orvelle::refine {

// The map from the coordinates the solvers work in to the model's full parameter vector: the
// held parameters at their values, each free one through its bound transform (the identity
// where it has no bounds).
class ParameterMap {
 public:
  // held: the full vector, whose entries at free are replaced; free: the free parameters'
  // indices in increasing order; bounds: one per free parameter.
  ParameterMap(std::vector<double> held, std::vector<int> free, std::vector<BoundTransform> bounds);

  int FreeCount() const { return static_cast<int>(Free.size()); }
  int FullCount() const { return static_cast<int>(Held.size()); }
  const std::vector<int>& FreeIndices() const { return Free; }
  const BoundTransform& BoundsOf(int j) const { return Bounds[j]; }

  // The full vector at the coordinates u (FreeCount values) into full (FullCount values).
  void ToFull(std::span<const double> u, std::span<double> full) const;
  // The full vector at u.
  std::vector<double> ToFull(std::span<const double> u) const;
  // The coordinates of the free parameters of full, each clamped into its bounds.
  std::vector<double> ToCoordinates(std::span<const double> full) const;
  // The same, with a free parameter on a bound taken a little inside it (BoundTransform::Inside),
  // for a solver's start.
  std::vector<double> ToStart(std::span<const double> full) const;
  // dv/du of every free parameter at u into slopes.
  void Slopes(std::span<const double> u, std::span<double> slopes) const;
  // The same map with every bound dropped: the free parameters' values are their coordinates.
  ParameterMap Unbounded() const;
  // The same map with free parameter j held at value as well.
  ParameterMap Holding(int j, double value) const;

 private:
  std::vector<double> Held;
  std::vector<int> Free;
  std::vector<BoundTransform> Bounds;
};

}  // namespace orvelle::refine
