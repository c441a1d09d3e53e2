/*
 * Factors a column-scaled Jacobian and turns the factors into steps in the unscaled parameters.
 * Decompose must come first, as it fills the norms, singular values and vectors that the rest
 * reads. Step and GradientStep each put components along the right singular vectors into work_,
 * and a shared last stage rotates them back and undoes the scaling.
 */
#include "refine/local/ScaledSvd.h"

#include <gsl/gsl_blas.h>
#include <gsl/gsl_linalg.h>

#include "refine/local/LeastSquares.h"

namespace orvelle::refine {

ScaledSvd::ScaledSvd(std::size_t n, std::size_t p)
    : p_(p),
      norms_(p),
      r_(NewMatrix(p, p)),
      v_(NewMatrix(p, p)),
      tau_(NewVector(p)),
      singular_(NewVector(p)),
      work_(NewVector(p)),
      projected_(NewVector(n)),
      solution_(NewVector(p)) {}

void ScaledSvd::Decompose(gsl_matrix* jacobian, const gsl_vector* residual) {
  for (std::size_t k = 0; k < p_; ++k) {
    gsl_vector_view column = gsl_matrix_column(jacobian, k);
    norms_[k] = gsl_blas_dnrm2(&column.vector);
    // A zero column stays zero, which avoids a division by 0 and shows up later as a free
    // direction.
    if (norms_[k] > 0) gsl_vector_scale(&column.vector, 1 / norms_[k]);
  }
  gsl_linalg_QR_decomp(jacobian, tau_.get());
  if (residual != nullptr) {
    gsl_vector_memcpy(projected_.get(), residual);
    gsl_linalg_QR_QTvec(jacobian, tau_.get(), projected_.get());
  }
  for (std::size_t i = 0; i < p_; ++i) {
    for (std::size_t k = 0; k < p_; ++k) {
      // Below its diagonal the overwritten jacobian holds the Householder vectors, not part of R,
      // so zeros go there.
      gsl_matrix_set(r_.get(), i, k, k >= i ? gsl_matrix_get(jacobian, i, k) : 0.0);
    }
  }
  // Leaves U in r_, where Step reads it, and the singular values in descending order, so
  // Singular(0) is the largest.
  gsl_linalg_SV_decomp(r_.get(), v_.get(), singular_.get(), work_.get());
}

bool ScaledSvd::Free(std::size_t k) const {
  // Negated so that a NaN singular value counts as free, as does every direction when all are 0.
  return !(Singular(k) > kRankTolerance * Singular(0));
}

// Uses projected_, so the last Decompose must have been given a residual; GradientStep has no such
// need.
double ScaledSvd::Step(std::span<double> step) {
  // -V S^+ U^T (Q^T r) over the first p components, the free directions left out.
  for (std::size_t k = 0; k < p_; ++k) {
    double dot = 0;
    if (!Free(k)) {
      for (std::size_t i = 0; i < p_; ++i) {
        dot += gsl_matrix_get(r_.get(), i, k) * gsl_vector_get(projected_.get(), i);
      }
      dot /= -Singular(k);
    }
    gsl_vector_set(work_.get(), k, dot);
  }
  return StepFromSingularComponents(step);
}

double ScaledSvd::GradientStep(std::span<const double> gradient, std::span<double> step) {
  // -V S^-2 V^T D^-1 g, the free directions left out.
  for (std::size_t k = 0; k < p_; ++k) {
    double dot = 0;
    if (!Free(k)) {
      for (std::size_t j = 0; j < p_; ++j) {
        if (norms_[j] > 0) dot += gsl_matrix_get(v_.get(), j, k) * gradient[j] / norms_[j];
      }
      // Divides by minus the square: a sum of 2 with singular value 0.5 gives -8.
      dot /= -Singular(k) * Singular(k);
    }
    gsl_vector_set(work_.get(), k, dot);
  }
  return StepFromSingularComponents(step);
}

double ScaledSvd::StepFromSingularComponents(std::span<double> step) {
  gsl_blas_dgemv(CblasNoTrans, 1.0, v_.get(), work_.get(), 0.0, solution_.get());
  for (std::size_t k = 0; k < p_; ++k) {
    const double scaled = gsl_vector_get(solution_.get(), k);
    step[k] = norms_[k] > 0 ? scaled / norms_[k] : 0.0;
  }
  return gsl_blas_dnrm2(solution_.get());
}

}  // namespace orvelle::refine
