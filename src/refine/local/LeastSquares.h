#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "refine/Solve.h"
#include "refine/model/ResidualModel.h"

namespace orvelle::refine {

// What the progress callback sees after each iteration.
struct RefineProgress {
  int Iteration = 0;
  double Rss = 0;  // of the current parameters
};

struct RefineOptions {
  // The iteration cap, over both solver passes together.
  int MaxIterations = 500;
  // Convergence: a step below ParameterTolerance relative to the parameters, or a scaled
  // gradient below GradientTolerance (GSL's tests; 0 turns a test off).
  double ParameterTolerance = kParameterTolerance;
  double GradientTolerance = kGradientTolerance;
  double FunctionTolerance = 0;
  // The end point replaces the start also where its RSS exceeds the start's by no more than
  // this much relative to it. 0: only where it is not larger. For a start that is a minimum to
  // rounding already (a fit of this solver, found by a global search), whose RSS the last steps
  // cannot lower but whose digits they still add.
  double RssTolerance = 0;
  // The start is a fit of this solver already (a global search's best): a refinement that cannot
  // lower its RSS has converged there, and the parameters it ends with count as refined.
  bool StartIsFit = false;
  // Polled before every iteration; true ends the refinement with the best parameters so far.
  std::function<bool()> StopRequested;
  // Called after every iteration.
  std::function<void(const RefineProgress&)> Progress;
};


// A direction in the parameters counts as not fixed by the data where a singular value of the
// Jacobian, its columns scaled to unit length, is below this times the largest.
inline constexpr double kRankTolerance = 1e-10;

// The polish after convergence: at most this many Gauss-Newton steps. On large-residual problems
// they converge linearly, a digit or so a step, until rounding stops them (Thurber takes about
// 30).
inline constexpr int kPolishSteps = 50;
// A step below this relative to every parameter moves none by more than a few units of its last
// bit: the parameters are as exact as double precision makes them.
inline constexpr double kNegligibleStep = 2.3e-16;

// Minimises the residual sum of squares of model from start (model.ParameterCount() values,
// else the refinement fails) with GSL's trust-region
// Levenberg-Marquardt: Moré scaling, QR, the model's exact Jacobian, geodesic acceleration first
// and plain steps where that reaches the half of the cap; after convergence, Gauss-Newton steps
// while they shrink take the parameters to what double precision allows. A trial point where the
// model faults counts as a failed step. The result's parameters replace start only when their RSS
// is not larger than the start's (but for options.RssTolerance). Never throws; needs no global
// state beyond GSL's error handler, which it turns off, so threads may refine at once, each with
// its own model.
RefineResult RefineLeastSquares(ResidualModel& model, std::span<const double> start,
                                const RefineOptions& options);

}  // namespace orvelle::refine
