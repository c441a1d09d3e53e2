#pragma once

#include <gsl/gsl_matrix.h>
#include <gsl/gsl_vector.h>

#include <cstddef>
#include <span>
#include <vector>

#include "refine/local/GslHandles.h"

namespace orvelle::refine {

// The singular value decomposition of a Jacobian whose columns are scaled to unit length, by
// way of its QR factors: J D^-1 = Q [R; 0] and R = U S V^T, so that only the p x p factor is
// decomposed, a fraction of the work on the n x p matrix itself. The singular values and V are
// those of the scaled Jacobian. Directions whose singular value is not above kRankTolerance
// (LeastSquares.h) times the largest are the ones the data leave free.
class ScaledSvd {
 public:
  // Room for Jacobians of n rows and p columns, n >= p.
  ScaledSvd(std::size_t n, std::size_t p);

  // Decomposes jacobian, which it overwrites, and keeps the column norms and, for Step, the
  // projection Q^T residual (residual itself is left as it is; nullptr where no step is wanted).
  void Decompose(gsl_matrix* jacobian, const gsl_vector* residual = nullptr);

  std::span<const double> Norms() const { return norms_; }
  double Singular(std::size_t k) const { return gsl_vector_get(singular_.get(), k); }
  // Component j of the k-th right singular vector.
  double V(std::size_t j, std::size_t k) const { return gsl_matrix_get(v_.get(), j, k); }
  bool Free(std::size_t k) const;

  // The Gauss-Newton step d minimising |J d + residual| over the determined directions, in the
  // unscaled parameters (0 for a parameter whose column is 0), for the residual Decompose was
  // given. Returns the step's length in the scaled parameters.
  double Step(std::span<double> step);

  // The Newton step -(J^T J)^+ gradient with the decomposed Jacobian's J^T J, over its determined
  // directions, in the unscaled parameters, for the gradient J'^T r' of a nearby point (J' its
  // own Jacobian). Returns the step's length in the scaled parameters.
  double GradientStep(std::span<const double> gradient, std::span<double> step);

 private:
  // The unscaled step from work_, its components along the right singular vectors; returns its
  // scaled length.
  double StepFromSingularComponents(std::span<double> step);

  std::size_t p_;
  std::vector<double> norms_;
  GslMatrix r_, v_;
  GslVector tau_, singular_, work_, projected_, solution_;
};

}  // namespace orvelle::refine
