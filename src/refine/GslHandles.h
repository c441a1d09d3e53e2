/*
 * Wraps GSL matrices and vectors in unique_ptr with matching deleters, so they are released on
 * every path out of a scope.
 */
#pragma once

#include <gsl/gsl_matrix.h>
#include <gsl/gsl_vector.h>

#include <cstddef>
#include <memory>

namespace orvelle::refine {

// GSL matrices and vectors that free themselves.
struct GslMatrixFree {
  void operator()(gsl_matrix* m) const { gsl_matrix_free(m); }
};
struct GslVectorFree {
  void operator()(gsl_vector* v) const { gsl_vector_free(v); }
};
using GslMatrix = std::unique_ptr<gsl_matrix, GslMatrixFree>;
using GslVector = std::unique_ptr<gsl_vector, GslVectorFree>;

// The elements are uninitialised after gsl_matrix_alloc, so fill them before reading.
inline GslMatrix NewMatrix(std::size_t rows, std::size_t columns) {
  return GslMatrix(gsl_matrix_alloc(rows, columns));
}
inline GslVector NewVector(std::size_t size) { return GslVector(gsl_vector_alloc(size)); }

}  // namespace orvelle::refine
