/*
 * Turns NumPy arrays and Python dicts into least-squares problems, one per row of y. MakeProblems
 * does the work on Python objects: it checks shapes, resolves names to parameter indices and
 * leaves raw data pointers and a parameter template in Problems. Build then makes one set's
 * problem from these alone. A bad argument raises ValueError in the first step, while data refused
 * in the second becomes text in Errors, so one bad set does not stop the others.
 */
#include "python/Problems.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "common/FloatFault.h"
#include "data/DatasetCheck.h"
#include "formula/Scanner.h"
#include "refine/NamedStarts.h"

namespace orvelle::python {
namespace {

// The index of the parameter named name (compared without letter case), or the ValueError.
std::size_t ParameterIndex(const std::vector<refine::ParameterSpec>& parameters,
                           const std::string& name) {
  // Both sides are upper-cased, so "a" finds "A"; the first match wins.
  const std::string wanted = formula::UpperCaseText(name);
  for (std::size_t k = 0; k < parameters.size(); ++k) {
    if (formula::UpperCaseText(parameters[k].Name) == wanted) return k;
  }
  throw py::value_error("\"" + name + "\" is not a parameter of the formula");
}

// Splits start into the values for all data sets (into common) and those for each (returned).
void ReadStarts(const py::object& start, std::size_t sets,
                std::vector<std::pair<std::string, double>>& common,
                std::vector<std::pair<std::string, std::vector<double>>>& perSet) {
  if (!py::isinstance<py::dict>(start)) {
    throw py::value_error("start must be a dict of starting values by parameter name");
  }
  for (const auto& [key, value] : py::reinterpret_borrow<py::dict>(start)) {
    if (!py::isinstance<py::str>(key)) throw py::value_error("start: a name must be a str");
    const std::string name = key.cast<std::string>();
    const DoubleArray values = DoubleArray::ensure(value);
    if (!values) throw py::value_error("start: the value of \"" + name + "\" is not a number");
    // A plain number arrives as a zero-dimensional array. With 3 sets, 2.0 goes to common, [1, 2,
    // 3] to perSet, and [1, 2] is refused.
    if (values.ndim() == 0) {
      common.emplace_back(name, *values.data());
      continue;
    }
    if (values.ndim() != 1 || static_cast<std::size_t>(values.shape(0)) != sets) {
      throw py::value_error("start: \"" + name + "\" needs a number or one value per data set");
    }
    // The pointer range is valid because DoubleArray is C-contiguous.
    perSet.emplace_back(name, std::vector<double>(values.data(), values.data() + sets));
  }
}

// The values of a dict by parameter name, each read by take(index, value).
template <typename Take>
void ByName(const py::object& given, const char* option,
            const std::vector<refine::ParameterSpec>& parameters, Take take) {
  // The name is resolved before take runs, so take gets a valid index. Keys that differ only in
  // case reach the same index, and the later one in dict order is applied last.
  if (!py::isinstance<py::dict>(given)) {
    throw py::value_error(std::string(option) + " must be a dict by parameter name");
  }
  for (const auto& [key, value] : py::reinterpret_borrow<py::dict>(given)) {
    if (!py::isinstance<py::str>(key)) {
      throw py::value_error(std::string(option) + ": a name must be a str");
    }
    take(ParameterIndex(parameters, key.template cast<std::string>()), value);
  }
}

// A bound's side: None for none, else a number.
std::optional<double> Side(const py::handle& value, const std::string& name) {
  if (value.is_none()) return std::nullopt;
  try {
    return value.cast<double>();
  } catch (const py::cast_error&) {
    throw py::value_error("bounds: a side of \"" + name + "\" is not a number or None");
  }
}

}  // namespace

Problems MakeProblems(const std::string& formulaText, const DoubleArray& x, const DoubleArray& y,
                      const py::object& start, const py::object& sigma, const py::object& fix,
                      const py::object& bounds) {
  // The shape tests come first because sets and points, and later the pointer steps in Build, rest
  // on them.
  if (y.ndim() != 1 && y.ndim() != 2) throw py::value_error("y must have 1 or 2 dimensions");
  const std::size_t sets = y.ndim() == 2 ? y.shape(0) : 1;
  const std::size_t points = y.ndim() == 2 ? y.shape(1) : y.shape(0);
  const bool sharedX = x.ndim() == 1;
  // For y of shape (3, 100), x may be (100,) or (3, 100). A 1-D y takes only a 1-D x of its own
  // length.
  if (!(sharedX && static_cast<std::size_t>(x.shape(0)) == points) &&
      !(x.ndim() == 2 && y.ndim() == 2 && static_cast<std::size_t>(x.shape(0)) == sets &&
        static_cast<std::size_t>(x.shape(1)) == points)) {
    throw py::value_error("x must have one value per point (shape (" + std::to_string(points) +
                          ",)) or the shape of y");
  }
  std::vector<std::pair<std::string, double>> common;
  std::vector<std::pair<std::string, std::vector<double>>> perSet;
  if (!start.is_none()) ReadStarts(start, sets, common, perSet);

  Problems problems;
  // An empty dict counts as given too; only None leaves this false.
  problems.StartsGiven = !start.is_none();
  const std::string formula = formula::RemoveSpaces(formulaText);
  refine::NamedStarts named;
  try {
    named = refine::ParametersWithStarts(formula, common);
  } catch (const FloatFault& fault) {
    throw py::value_error(fault.what());
  }
  // Refusal must be tested before names are looked up: the parameter list is empty after a
  // refusal, and any given name would be reported as unknown instead.
  if (named.Refusal) throw py::value_error(*named.Refusal);
  if (named.UnknownName) throw py::value_error(*named.UnknownName);
  for (const refine::ParameterSpec& parameter : named.Parameters) {
    problems.Names.push_back(parameter.Name);
  }
  // These names were not among the common starts, so ParameterIndex is what rejects an unknown one
  // here.
  for (auto& [name, values] : perSet) {
    problems.PerSet.emplace_back(ParameterIndex(named.Parameters, name), std::move(values));
  }
  if (!fix.is_none()) {
    ByName(fix, "fix", named.Parameters, [&](std::size_t k, const py::handle& value) {
      try {
        // The held value travels in the same field as a start; Fixed tells the two apart.
        named.Parameters[k].Start = value.cast<double>();
      } catch (const py::cast_error&) {
        throw py::value_error("fix: the value of \"" + named.Parameters[k].Name +
                              "\" is not a number");
      }
      named.Parameters[k].Fixed = true;
    });
  }
  if (!bounds.is_none()) {
    ByName(bounds, "bounds", named.Parameters, [&](std::size_t k, const py::handle& value) {
      const std::string& name = named.Parameters[k].Name;
      // The borrow checks nothing; the type test on the next line must stay ahead of py::len.
      const py::sequence pair = py::reinterpret_borrow<py::sequence>(value);
      if (!py::isinstance<py::sequence>(value) || py::len(pair) != 2) {
        throw py::value_error("bounds: \"" + name + "\" needs a pair (low, high)");
      }
      named.Parameters[k].Lower = Side(pair[0], name);
      named.Parameters[k].Upper = Side(pair[1], name);
    });
  }
  if (!sigma.is_none()) {
    // The conversion may create a new array, so SigmaArray keeps it alive for the pointer taken
    // below.
    problems.SigmaArray = DoubleArray::ensure(sigma);
    // Equal ndim is tested first, so std::equal cannot read past the end of the shorter shape.
    if (!problems.SigmaArray || problems.SigmaArray.ndim() != y.ndim() ||
        !std::equal(y.shape(), y.shape() + y.ndim(), problems.SigmaArray.shape())) {
      throw py::value_error("sigma must have the shape of y");
    }
    problems.Sigma = problems.SigmaArray.data();
  }
  problems.Formula = formula;
  problems.Parameters = std::move(named.Parameters);
  problems.X = x.data();
  problems.Y = y.data();
  problems.Points = points;
  problems.SharedX = sharedX;
  // Sized here once, so that Build only writes to its own element and no call reallocates the
  // vectors under another thread.
  problems.Fits.resize(sets);
  problems.Errors.resize(sets);
  return problems;
}

// Writes to Fits[i] and Errors[i] and reads the rest, so calls with different i can run at the
// same time.
void Problems::Build(std::size_t i) {
  refine::FitProblem& fit = Fits[i];
  fit.Formula = Formula;
  fit.Parameters = Parameters;
  // The template holds the common starts; this set's own values go over them.
  for (const auto& [k, values] : PerSet) fit.Parameters[k].Start = values[i];
  // With 100 points and a row per set, set 2 starts at element 200.
  const double* row = SharedX ? X : X + i * Points;
  fit.Data.X.reserve(Points);
  fit.Data.Y.reserve(Points);
  fit.Data.Used.reserve(Points);
  if (Sigma) fit.Data.Sigma.reserve(Points);
  for (std::size_t j = 0; j < Points; ++j) {
    const double xj = row[j], yj = Y[i * Points + j];
    // The point is dropped whole, its sigma included, so the columns stay aligned.
    if (std::isnan(xj) || std::isnan(yj)) continue;
    if (Sigma) {
      fit.Data.Add(xj, yj, true, Sigma[i * Points + j]);
    } else {
      fit.Data.Add(xj, yj, true);
    }
  }
  try {
    if (const data::TableCheck check = data::CheckDataset(fit.Data); !check) {
      Errors[i] = check.message;
    }
  } catch (const FloatFault& fault) {
    // Kept as this set's message, so the fault does not leave the thread that builds the set.
    Errors[i] = fault.what();
  }
}

}  // namespace orvelle::python
