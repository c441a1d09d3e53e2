#pragma once

#include <gsl/gsl_errno.h>
#include <gsl/gsl_matrix.h>
#include <gsl/gsl_vector.h>

#include <cstddef>
#include <memory>
#include <mutex>

namespace orvelle::refine {

// GSL matrices and vectors that free themselves, and GSL's error handler kept off.
struct GslMatrixFree {
  void operator()(gsl_matrix* m) const { gsl_matrix_free(m); }
};
struct GslVectorFree {
  void operator()(gsl_vector* v) const { gsl_vector_free(v); }
};
using GslMatrix = std::unique_ptr<gsl_matrix, GslMatrixFree>;
using GslVector = std::unique_ptr<gsl_vector, GslVectorFree>;

inline GslMatrix NewMatrix(std::size_t rows, std::size_t columns) {
  return GslMatrix(gsl_matrix_alloc(rows, columns));
}
inline GslVector NewVector(std::size_t size) { return GslVector(gsl_vector_alloc(size)); }

// Turns GSL's error handler off for the rest of the program, once, so that GSL reports a
// singular matrix or a failed step by its return value instead of aborting. Never turned back
// on: the handler is one process-wide pointer that threads refining at once would race on.
inline void KeepGslErrorHandlerOff() {
  static std::once_flag once;
  std::call_once(once, [] { gsl_set_error_handler_off(); });
}

}  // namespace orvelle::refine
