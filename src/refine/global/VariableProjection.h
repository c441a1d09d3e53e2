#pragma once

#include <memory>
#include <span>
#include <vector>

#include "refine/global/LocalFit.h"

namespace orvelle::refine {

// Solves the separable parameters of a model by linear least squares for fixed values of the
// others (variable projection): the model is affine in the separable ones, so their best values
// follow from one evaluation of the residuals and the Jacobian and one SVD of their columns
// (scaled to unit length; singular values below a relative 1e-12 are dropped, so a column that
// vanishes or repeats another gets no huge value). One solver is used by one thread at a time;
// GSL's error handler is the caller's business (the global search turns it off).
class VariableProjection {
 public:
  // linear: the separable parameters, in any order. The model must outlive the solver.
  VariableProjection(ResidualModel& model, std::vector<int> linear);
  ~VariableProjection();
  VariableProjection(const VariableProjection&) = delete;
  VariableProjection& operator=(const VariableProjection&) = delete;

  // Writes the best values of the separable parameters into p (all parameters; the others are
  // read) and returns the residual sum of squares there, or infinity when the model faults or
  // the solution is not finite. With fewer points than separable parameters nothing is solved
  // and the RSS of p as given is returned.
  double Solve(std::span<double> p);

  // After a finite Solve: the residuals there, which are orthogonal to the separable columns.
  const std::vector<double>& ProjectedResiduals() const { return Projected; }
  // After a finite Solve: removes from each of the columns (PointCount rows, row-major with
  // columnCount columns) its part in the span of the separable columns.
  void ProjectOut(std::span<double> columns, int columnCount) const;

 private:
  ResidualModel& Model;
  std::vector<int> Linear;
  std::vector<double> Residuals;
  std::vector<double> Jacobian;
  std::vector<double> Projected;
  int Rank = 0;
  struct GslParts;  // the SVD's matrices and vectors
  std::unique_ptr<GslParts> Gsl;
};

}  // namespace orvelle::refine
