#pragma once

// A stand-in for the refinement's Levenberg-Marquardt, for the global search's tests and
// benchmark: GSL's gsl_multifit_nlinear trust region with Moré scaling and the model's Jacobian.
// The product passes the refinement's own local fit instead.

#include <atomic>
#include <span>

#include "refine/LeastSquaresModel.h"

namespace orvelle::refine::testing {

// Fits model from start; a trial point where the model faults is a rejected step. Polls stop
// before every iteration. GSL's error handler must be off, as the global search keeps it.
LocalFitResult GslLocalFit(LeastSquaresModel& model, std::span<const double> start,
                           const std::atomic<bool>& stop);

// Turns GSL's error handler off for the rest of the program, for fits outside a global search.
void TurnGslErrorHandlerOff();

}  // namespace orvelle::refine::testing
