#pragma once

#include <atomic>
#include <memory>
#include <span>
#include <vector>

#include "refine/global/LocalFit.h"
#include "refine/local/GslMultifit.h"
#include "refine/global/VariableProjection.h"

namespace orvelle::refine {

// Levenberg-Marquardt over the nonlinear parameters of a separable model alone: at every trial
// the separable parameters are solved by linear least squares, and the step uses the projected
// residuals with Kaufman's approximation of their Jacobian (the model's Jacobian in the
// nonlinear parameters with its part along the separable columns removed). So a sample of the
// nonlinear parameters alone goes down its valley with the separable ones at their best all the
// way; a fit over all parameters then finishes from there. GSL's gsl_multifit_nlinear trust
// region with Moré scaling; a trial where the model faults is a rejected step. One instance is
// used by one thread at a time; GSL's error handler is the caller's business (the global search
// turns it off, since a Jacobian of rank 0 would otherwise abort).
class ProjectedFit {
 public:
  // linear and nonlinear split the model's parameters. The model must outlive the fit.
  ProjectedFit(ResidualModel& model, std::vector<int> linear, std::vector<int> nonlinear);
  ~ProjectedFit();
  ProjectedFit(const ProjectedFit&) = delete;
  ProjectedFit& operator=(const ProjectedFit&) = delete;

  // From the nonlinear values of start (every parameter given; the separable ones are solved
  // anew), at most maxIterations steps; polls stop before each. The result holds every
  // parameter; its RSS is infinite when the model faults at the start.
  LocalFitResult Fit(std::span<const double> start, const std::atomic<bool>& stop,
                     int maxIterations);

 private:
  friend struct ProjectedCallbacks;
  ResidualModel& Model;
  std::vector<int> Nonlinear;
  VariableProjection Projection;
  std::vector<double> Parameters;  // every parameter at the last solved trial
  std::vector<double> Residuals;   // the model's, at Parameters
  std::vector<double> Jacobian;    // the model's, at Parameters
  std::vector<double> Reduced;     // its nonlinear columns, projected
  bool Solved = false;             // Parameters hold a finite solve
  GslWorkspace Work;               // GSL's solver, allocated at the first fit
};

}  // namespace orvelle::refine
