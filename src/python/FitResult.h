#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "refine/Solve.h"

namespace orvelle::python {

namespace py = pybind11;

// What a result does not know, in its arrays and numbers.
inline constexpr double kNotKnown = std::numeric_limits<double>::quiet_NaN();

// The outcome of orvelle.fit: the summary of one fit, read by Python. Stays where it was made
// (the curve it draws keeps a reference to the summary's refinement).
class FitResult {
 public:
  explicit FitResult(refine::FitSummary summary);
  FitResult(const FitResult&) = delete;
  FitResult& operator=(const FitResult&) = delete;
  ~FitResult();

  const refine::FitSummary& Summary() const { return summary_; }
  std::vector<std::string> Names() const { return summary_.Refined.Names; }
  std::string Status() const { return refine::StatusText(summary_.Refined.Result); }
  bool Converged() const;
  py::dict Parameters() const;
  py::array_t<double> StdErrors() const;
  py::array_t<double> Ci95() const;        // parameters x 2: low, high
  py::array_t<double> Covariance() const;  // parameters x parameters
  py::array_t<double> Correlation() const;
  double Rss() const;  // NaN without statistics
  double RSquared() const;
  double AdjustedRSquared() const;
  double Sigma() const;
  py::object Dof() const;  // None without statistics
  py::array_t<double> Residuals() const {
    return py::array_t<double>(py::cast(summary_.Residuals));
  }
  py::array_t<double> Fitted() const { return py::array_t<double>(py::cast(summary_.Fitted)); }

  // The curve and the half width of its 95% band at every x; NaN where not known.
  py::tuple Predict(const py::array_t<double, py::array::c_style | py::array::forcecast>& x);

  // The fields of the "refined" object that `orvelle-fit fit --json` writes.
  py::dict ToDict() const;

 private:
  refine::FitSummary summary_;
  std::unique_ptr<refine::FittedCurve> curve_;  // made by the first Predict
};

}  // namespace orvelle::python
