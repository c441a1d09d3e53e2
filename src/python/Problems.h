#pragma once

// NumPy arrays and Python starting values made into the engine's problems.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "refine/Solve.h"

namespace orvelle::python {

namespace py = pybind11;
using DoubleArray = py::array_t<double, py::array::c_style | py::array::forcecast>;

// Many problems of one formula, as fit and fit_many take them: what the arrays and the starts
// say, read with the GIL held; each data set's problem is built by Build, which touches no Python
// object, so that the sets may be built on many threads with the GIL released.
struct Problems {
  std::vector<std::string> Names;                  // the parameters, in the run's order
  std::vector<refine::FitProblem> Fits;            // one per data set, once built
  std::vector<std::optional<std::string>> Errors;  // by data set: why it cannot be fitted
  bool StartsGiven = false;                        // else the global search finds them

  // Fits[i] and Errors[i] from the arrays, which must live on meanwhile.
  void Build(std::size_t i);

  std::string Formula;
  std::vector<refine::ParameterSpec> Parameters;                    // with the common starts
  std::vector<std::pair<std::size_t, std::vector<double>>> PerSet;  // by parameter: a start a set
  const double* X = nullptr;  // the arrays' data: Points a row, one row or one a set
  const double* Y = nullptr;
  const double* Sigma = nullptr;  // in y's shape; null for an unweighted fit
  DoubleArray SigmaArray;         // holds what Sigma points into
  std::size_t Points = 0;
  bool SharedX = true;
};

// The problems of formula over the data sets in the rows of y (sets x points; a 1-D y is one
// set), with x shared (1-D, one per point) or one row per set; a NaN in x or y leaves the point
// out. start: None, or a dict of a number (one start for all) or of a sequence (one per data
// set) by parameter name. The problems are not built yet; a data set the table's checks refuse
// gets their message in Errors once built.
// sigma: None, or the standard deviation of each y in an array of y's shape (the refinement then
// weighs by 1/sigma^2). fix: None, or a dict of the values of parameters held fixed by name.
// bounds: None, or a dict of (low, high) pairs by name, None for a side without a bound.
// Raises ValueError with the program's message for a refused formula, a name that is no
// parameter, or arrays that do not fit together.
Problems MakeProblems(const std::string& formula, const DoubleArray& x, const DoubleArray& y,
                      const py::object& start, const py::object& sigma = py::none(),
                      const py::object& fix = py::none(), const py::object& bounds = py::none());

}  // namespace orvelle::python
