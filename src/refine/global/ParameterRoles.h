#pragma once

#include <span>
#include <vector>

#include "refine/model/BoundTransform.h"
#include "refine/model/FormulaGraph.h"

namespace orvelle::refine {

// How the global search samples one nonlinear parameter, read from where it meets x in the
// formula.
enum class ParameterRole {
  Shift,  // x - p, x + p: sampled linearly across the data's x range (a tenth beyond each end)
  Scale,  // p*x, x/p, EXP(-p*x), (x-c)^2/p^2 and the like: |p| on a log scale between the powers
          // of the data's lengths (smallest spacing / pi to 4 x ranges) that the formula implies
  Other,  // anything else: |p| on a log scale from 1e-3 to 1e3
};

// The interval one parameter is sampled over, and the map from a unit coordinate into it.
struct SampleRange {
  ParameterRole Role = ParameterRole::Other;
  // Shift: the values at the coordinates 0 and 1. Scale and Other: the log of the smallest and
  // largest magnitude; both signs are sampled.
  double Low = 0;
  double High = 0;
  // Scale and Other: negative values are sampled too (false where only an even power of the
  // parameter meets x).
  bool BothSigns = true;
  // A bounded parameter's transform, when the search works in its solver coordinate: ValueAt
  // then gives the coordinate of the value, and CoordinateOf takes one.
  BoundTransform Bounds = {};

  // The value at the unit coordinate u in [0, 1). Scale and Other with BothSigns: u below 0.5
  // gives negative values, the magnitude growing towards both ends.
  double ValueAt(double u) const;
  // The coordinate of value, clamped to [0, 1]: the inverse of ValueAt inside the interval.
  double CoordinateOf(double value) const;
  // The same range over the values themselves.
  SampleRange Unbounded() const;
};

// The lengths of the data that set the scales: the x range and the smallest spacing of distinct
// x values (both 1 where the data give none).
struct DataLengths {
  double XMin = 0;
  double XMax = 0;
  double Range = 1;
  double Spacing = 1;
};
DataLengths MeasureData(std::span<const double> x);

// The role and sample range of every parameter of graph for data of the given lengths.
std::vector<SampleRange> PlanSampleRanges(const FormulaGraph& graph, const DataLengths& data);

}  // namespace orvelle::refine
