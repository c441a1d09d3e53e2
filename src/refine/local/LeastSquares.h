#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "refine/model/ModelColumns.h"
#include "refine/model/PreciseModel.h"

namespace orvelle::refine {

// The used data points, as two spans of equal length.
struct Observations {
  std::span<const double> X;
  std::span<const double> Y;
};

// What the progress callback sees after each iteration.
struct RefineProgress {
  int Iteration = 0;
  double Rss = 0;  // of the current parameters
};

// A relative difference of sums of squares that rounding alone can make.
inline constexpr double kRoundingRss = 1e-9;

// GSL's convergence tests as the refinement sets them by default: a step below this relative to
// the parameters, or a scaled gradient below this.
inline constexpr double kParameterTolerance = 1e-10;
inline constexpr double kGradientTolerance = 1e-10;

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
  // Polled before every iteration; true ends the refinement with the best parameters so far.
  std::function<bool()> StopRequested;
  // Called after every iteration.
  std::function<void(const RefineProgress&)> Progress;
};

enum class RefineStatus {
  Converged,       // the solver's tests were met, or no step could lower the RSS any further
  NotImproved,     // the solver ended above the start's RSS; the start stands
  Stopped,         // StopRequested said so; the best parameters so far stand
  IterationLimit,  // MaxIterations reached; the best parameters so far stand
  Failed,          // Reason says why; the start stands
  Skipped,         // not attempted; Reason says why; the start stands
};

// The residuals model(x_i) - y_i and the Jacobian (row-major, a row of derivatives by point) at
// one point of the parameters.
struct Linearisation {
  std::vector<double> Residuals;
  std::vector<double> Jacobian;
};

// The outcome of one local refinement.
struct RefineResult {
  RefineStatus Status = RefineStatus::Failed;
  std::string Reason;              // one line, for Failed and Skipped
  std::vector<double> Parameters;  // the refined values, or the start where they do not improve
  bool Improved = false;           // Parameters are the solver's, with a lower RSS than the start
  double StartRss = 0;             // in double, NaN when the model faults at the start
  double Rss = 0;                  // of Parameters
  int Iterations = 0;              // solver iterations and the Gauss-Newton steps after them
  int Evaluations = 0;             // passes of the model over the points: values and Jacobians
  // At Parameters where the refinement computed both there, for the statistics; else empty.
  Linearisation AtParameters;
};

// "converged", "not improved", "stopped", "iteration limit", "failed: <reason>" or
// "skipped: <reason>".
std::string StatusText(const RefineResult& result);

// The residual sum of squares sum (model(x_i) - y_i)^2 in double, or NaN when the model faults
// at a point.
double ResidualSumOfSquares(PreciseModel& model, Observations data, std::span<const double> p);
// The same with columns built over data.X, and values as work space for data.X.size() values.
double ResidualSumOfSquares(ModelColumns& columns, Observations data, std::span<const double> p,
                            std::span<double> values);

// A direction in the parameters counts as not fixed by the data where a singular value of the
// Jacobian, its columns scaled to unit length, is below this times the largest.
inline constexpr double kRankTolerance = 1e-10;

// Minimises the residual sum of squares of the model of columns, built over data.X, from start
// (columns.ParameterCount() values, else the refinement fails) with GSL's trust-region
// Levenberg-Marquardt: Moré scaling, QR, the model's exact Jacobian, geodesic acceleration first
// and plain steps where that reaches the half of the cap; after convergence, Gauss-Newton steps
// while they shrink take the parameters to what double precision allows. A trial point where the
// model faults counts as a failed step. The result's parameters replace start only when their RSS
// is not larger than the start's (but for options.RssTolerance). Never throws; needs no global
// state beyond GSL's error handler, which it turns off, so threads may refine at once, each with
// its own columns.
RefineResult RefineLeastSquares(ModelColumns& columns, Observations data,
                                std::span<const double> start, const RefineOptions& options);

}  // namespace orvelle::refine
