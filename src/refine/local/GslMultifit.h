#pragma once

#include <gsl/gsl_multifit_nlinear.h>

#include <memory>

namespace orvelle::refine {

// The residual of a point where the model faults: large enough that no trust-region step
// toward it is accepted, small enough that its square summed over the points stays finite.
inline constexpr double kFaultResidual = 1e100;

// A GSL nonlinear least-squares workspace that frees itself.
struct GslWorkspaceFree {
  void operator()(gsl_multifit_nlinear_workspace* w) const { gsl_multifit_nlinear_free(w); }
};
using GslWorkspace = std::unique_ptr<gsl_multifit_nlinear_workspace, GslWorkspaceFree>;

}  // namespace orvelle::refine
