#pragma once

#include <memory>
#include <optional>
#include <span>

#include "refine/Solve.h"
#include "refine/model/ResidualModel.h"

namespace orvelle::refine {

// The quick fit's work space, kept from one fit to the next on a thread so that a fit allocates
// little more than its result. One fit at a time.
class QuickFitSpace {
 public:
  QuickFitSpace();
  ~QuickFitSpace();
  QuickFitSpace(const QuickFitSpace&) = delete;
  QuickFitSpace& operator=(const QuickFitSpace&) = delete;

  struct Linear;
  struct Buffers;
  Buffers& Get() { return *buffers_; }

 private:
  std::unique_ptr<Buffers> buffers_;
};

// A local fit for a start near the minimum, as a batch of similar data sets gives them: plain
// Levenberg-Marquardt with Moré scaling, each trial point's residuals and Jacobian in one pass
// over the points and its step from the normal equations by Cholesky; once a step
// changes the parameters by less than kStepToleranceAfterSearch relative, Gauss-Newton steps
// (from a Householder QR of the scaled Jacobian) while they shrink take them to what double
// precision allows, as RefineLeastSquares' polish does. Its result is RefineLeastSquares' to the
// rounding of the last digits, in under half the passes: no geodesic acceleration, no trial point
// evaluated twice, no GSL workspace. Without lastDigits the damped steps add a secant estimate of
// the residuals' second-order term (NL2SOL's), so that large residuals no longer slow them to
// linear convergence, and the fit ends as soon as the step from the point reached is predicted
// to lower the RSS by no more than rounding, or a step no longer lowers it beyond rounding: the
// same RSS to rounding, the parameters to about six digits where the RSS is flat, in about a
// fifth of the full fit's passes.
//
// Nothing where it cannot be sure of that: the model faults at the start, fewer points than
// parameters, a Jacobian without full rank or too ill-conditioned for the last digits to be
// its, no convergence within maxIterations, or an end above the start's RSS. The caller then
// runs RefineLeastSquares, which says why. Never throws but std::bad_alloc. The second form
// makes a work space of its own.
std::optional<RefineResult> QuickLeastSquares(ResidualModel& model, std::span<const double> start,
                                              int maxIterations, bool lastDigits,
                                              QuickFitSpace& space);
std::optional<RefineResult> QuickLeastSquares(ResidualModel& model, std::span<const double> start,
                                              int maxIterations, bool lastDigits = true);

}  // namespace orvelle::refine
