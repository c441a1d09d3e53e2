#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "refine/local/LeastSquares.h"
#include "refine/model/ModelColumns.h"

namespace orvelle::refine {

// The uncertainty of one parameter.
struct ParameterError {
  std::optional<double> StdError;  // nothing when not determined or there are no errors
  double Low = 0, High = 0;        // the 95% confidence interval, when StdError is given
  std::string NotDetermined;       // why the data do not fix the parameter, when they do not
};

// Goodness of fit and parameter uncertainties of a least-squares fit over the used points, all
// in double. Matrices are lists of rows in the parameters' order; their entries for a parameter
// that is not determined are NaN.
struct FitStatistics {
  int Points = 0;      // N
  int Parameters = 0;  // p
  int Dof = 0;         // N - p
  double Rss = 0;
  std::optional<double> Sigma;             // sqrt(RSS / (N - p)), for N > p
  std::optional<double> RSquared;          // 1 - RSS / TSS, TSS about the mean of y; TSS > 0
  std::optional<double> AdjustedRSquared;  // 1 - (1 - R^2)(N - 1) / (N - p), for N > p
  double TQuantile = 0;                    // Student t, 97.5%, N - p degrees of freedom
  // When set, why no parameter has an error (as "N = 2 points for p = 2 parameters, N - p must
  // be at least 1"); Errors and the matrices are then empty.
  std::string NoErrors;
  std::vector<ParameterError> Errors;
  std::vector<std::vector<double>> Covariance;   // s^2 (J^T J)^-1
  std::vector<std::vector<double>> Correlation;  // from the covariance
};

// The statistics at parameters p (columns.ParameterCount() values) of the model of columns, built
// over data.X, whose parameters are called names, from the exact Jacobian: from the residuals and
// the Jacobian at p where at holds them (as a refinement leaves them), else from the columns. A
// parameter whose Jacobian column is 0, or which lies in a direction that the data leave free
// (a singular value below kRankTolerance (LeastSquares.h) times the largest, after scaling each
// column to unit length), is not determined and gets a one-line reason; the others get the
// covariance of the pseudo-inverse, which for a full-rank Jacobian is gsl_multifit_nlinear_covar's.
// Never throws.
FitStatistics ComputeStatistics(ModelColumns& columns, const std::vector<std::string>& names,
                                Observations data, std::span<const double> p,
                                const Linearisation& at = {});

// The half width t * sqrt(g^T C g) of the 95% confidence band of the curve at a point x, g the
// model's gradient in the parameters there. Nothing where there are no errors, or where the curve
// depends on a parameter that is not determined.
std::optional<double> ConfidenceHalfWidth(const FitStatistics& statistics,
                                          std::span<const double> g);

}  // namespace orvelle::refine
