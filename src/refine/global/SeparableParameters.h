#pragma once

#include <span>
#include <vector>

#include "refine/model/FormulaGraph.h"
#include "refine/global/LocalFit.h"

namespace orvelle::refine {

// The parameters in which a formula is linear, found on its structure.
struct SeparableParameters {
  // By parameter: the formula is affine in this parameter alone, the others held fixed.
  std::vector<bool> AffineAlone;
  // The separable set: the largest set of parameters in which the formula is affine jointly
  // (ties go to the set of the earlier parameters), in increasing order. In 'a*b*x' each of a
  // and b is affine alone but not both together: a is separable and b is not, and the product
  // a*b, which is all the data determine, is still found exactly by the linear solve.
  std::vector<int> Linear;
  // The other parameters, in increasing order.
  std::vector<int> Nonlinear;
};

// The separability of every parameter of graph (at most 31 parameters).
SeparableParameters FindSeparableParameters(const FormulaGraph& graph);

// Confirms numerically, through the model's residuals and Jacobian, that the model is affine in
// the parameters linear at p: moving them changes the residuals by exactly the Jacobian's
// prediction and leaves their Jacobian columns unchanged, to a relative tolerance. False also
// when the model faults at p or at the moved point.
bool ConfirmSeparable(ResidualModel& model, std::span<const double> p,
                      std::span<const int> linear, double tolerance = 1e-7);

}  // namespace orvelle::refine
