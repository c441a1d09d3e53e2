#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "refine/Solve.h"
#include "refine/local/LeastSquares.h"
#include "refine/model/ResidualModel.h"

namespace orvelle::refine {

// The one count of the statistics' degrees of freedom: the points less the rank of the Jacobian
// (the directions of the parameters the data determine), which is the parameters' count where
// the rank is full.
inline int DegreesOfFreedom(int points, int rank) { return points - rank; }

// The statistics at parameters p (model.ParameterCount() values) of model, whose parameters are
// called names, from the exact Jacobian: from the residuals and the Jacobian at p where at holds
// them (as a refinement leaves them), else from the model. A
// parameter whose Jacobian column is 0, or which lies in a direction that the data leave free
// (a singular value below kRankTolerance (LeastSquares.h) times the largest, after scaling each
// column to unit length), is not determined and gets a one-line reason; the others get the
// covariance of the pseudo-inverse, which for a full-rank Jacobian is gsl_multifit_nlinear_covar's.
// A weighted model gives the weighted figures, with the errors from its sigma alone where
// absoluteSigma says so (see FitStatistics). The free directions take no degree of freedom: s,
// the adjusted R-squared, the t quantile and the errors use N - rank (DegreesOfFreedom), N - p
// where the rank is full or not known. Never throws.
FitStatistics ComputeStatistics(ResidualModel& model, const std::vector<std::string>& names,
                                std::span<const double> p, const Linearisation& at = {},
                                bool absoluteSigma = false);

// The 97.5% quantiles of Student's t, each computed once for its degrees of freedom: many fits
// of one size share them. One per thread.
class TQuantiles {
 public:
  double At(int dof);  // dof >= 1

 private:
  std::vector<double> known_;  // by degrees of freedom, NaN where not computed yet
};

// ComputeStatistics(model, names, p, at, absoluteSigma) for the fits of a batch: where at holds
// the residuals and the Jacobian and the Jacobian is well conditioned (with its columns scaled
// to unit length, far from the rank test's limit), the covariance comes from its QR and the t
// quantile from quantiles, the same figures to a few units of rounding without the SVD; else
// ComputeStatistics' own. Never throws but for memory.
FitStatistics BatchStatistics(ResidualModel& model, const std::vector<std::string>& names,
                              std::span<const double> p, const Linearisation& at,
                              bool absoluteSigma, TQuantiles& quantiles);

// The half width t * sqrt(g^T C g) of the 95% confidence band of the curve at a point x, g the
// model's gradient in the parameters there. Nothing where there are no errors, or where the curve
// depends on a parameter that is not determined.
std::optional<double> ConfidenceHalfWidth(const FitStatistics& statistics,
                                          std::span<const double> g);

}  // namespace orvelle::refine
