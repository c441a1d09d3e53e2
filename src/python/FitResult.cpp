/*
 * Turns one finished fit into Python numbers, arrays and dictionaries. The array accessors for
 * errors, intervals and matrices take their size from the number of parameter values, so a fit
 * without statistics still gives arrays of the usual shape, filled with NaN. ToDict puts None in
 * such places instead. Predict is the one method that changes the object: it makes the curve when
 * first needed and keeps it for later calls.
 */
#include "python/FitResult.h"

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace orvelle::python {
namespace {

double Known(const std::optional<double>& value) { return value ? *value : kNotKnown; }

// A matrix of lists of rows as an array n x n, NaN where it has no rows.
py::array_t<double> Matrix(const std::vector<std::vector<double>>& rows, std::size_t n) {
  py::array_t<double> matrix({n, n});
  auto m = matrix.mutable_unchecked<2>();
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      // A missing or short row costs only its own cells: with n = 3 and two rows of lengths 3 and
      // 2, cell (1, 2) and the whole of row 2 are NaN.
      m(i, j) = i < rows.size() && j < rows[i].size() ? rows[i][j] : kNotKnown;
    }
  }
  return matrix;
}

py::object NumberOrNone(double value) {
  // NaN and the infinities have no form in standard JSON, while None becomes null. Both branches
  // are made py::object because the conditional needs one common type.
  return std::isfinite(value) ? py::object(py::float_(value)) : py::object(py::none());
}

}  // namespace

FitResult::FitResult(refine::FitSummary summary) : summary_(std::move(summary)) {}

FitResult::~FitResult() = default;

bool FitResult::Converged() const {
  return summary_.Refined.Result.Status == refine::RefineStatus::Converged;
}

py::dict FitResult::Parameters() const {
  py::dict parameters;
  const refine::Refinement& r = summary_.Refined;
  // Stops at the shorter of the two lists, so neither is read past its end.
  for (std::size_t k = 0; k < r.Names.size() && k < r.Result.Parameters.size(); ++k) {
    parameters[py::str(r.Names[k])] = r.Result.Parameters[k];
  }
  return parameters;
}

py::array_t<double> FitResult::StdErrors() const {
  const std::size_t p = summary_.Refined.Result.Parameters.size();
  py::array_t<double> errors(p);
  auto e = errors.mutable_unchecked<1>();
  const auto& statistics = summary_.Refined.Statistics;
  for (std::size_t k = 0; k < p; ++k) {
    e(k) = statistics && k < statistics->Errors.size() ? Known(statistics->Errors[k].StdError)
                                                       : kNotKnown;
  }
  return errors;
}

py::array_t<double> FitResult::Ci95() const {
  const std::size_t p = summary_.Refined.Result.Parameters.size();
  py::array_t<double> intervals({p, std::size_t{2}});
  auto c = intervals.mutable_unchecked<2>();
  const auto& statistics = summary_.Refined.Statistics;
  for (std::size_t k = 0; k < p; ++k) {
    // The bounds count only where the standard error is known; without it both columns are NaN,
    // whatever Low and High hold.
    const bool known =
        statistics && k < statistics->Errors.size() && statistics->Errors[k].StdError;
    c(k, 0) = known ? statistics->Errors[k].Low : kNotKnown;
    c(k, 1) = known ? statistics->Errors[k].High : kNotKnown;
  }
  return intervals;
}

py::array_t<double> FitResult::Covariance() const {
  const auto& statistics = summary_.Refined.Statistics;
  // Missing statistics are passed on as an empty matrix, which Matrix fills up to parameters x
  // parameters cells of NaN.
  return Matrix(statistics ? statistics->Covariance : std::vector<std::vector<double>>{},
                summary_.Refined.Result.Parameters.size());
}

py::array_t<double> FitResult::Correlation() const {
  const auto& statistics = summary_.Refined.Statistics;
  return Matrix(statistics ? statistics->Correlation : std::vector<std::vector<double>>{},
                summary_.Refined.Result.Parameters.size());
}

double FitResult::Rss() const {
  const auto& statistics = summary_.Refined.Statistics;
  return statistics ? statistics->Rss : kNotKnown;
}

double FitResult::RSquared() const {
  const auto& statistics = summary_.Refined.Statistics;
  return statistics ? Known(statistics->RSquared) : kNotKnown;
}

double FitResult::AdjustedRSquared() const {
  const auto& statistics = summary_.Refined.Statistics;
  return statistics ? Known(statistics->AdjustedRSquared) : kNotKnown;
}

double FitResult::Sigma() const {
  const auto& statistics = summary_.Refined.Statistics;
  return statistics ? Known(statistics->Sigma) : kNotKnown;
}

py::object FitResult::Dof() const {
  const auto& statistics = summary_.Refined.Statistics;
  return statistics ? py::object(py::int_(statistics->Dof)) : py::object(py::none());
}

py::tuple FitResult::Predict(
    const py::array_t<double, py::array::c_style | py::array::forcecast>& x) {
  // The argument type has already made x an array of doubles, contiguous in row order, so its n
  // numbers can be read one after another whatever its shape.
  const std::size_t n = x.size();
  py::array_t<double> values(n), halfWidths(n);
  double* v = values.mutable_data();
  double* h = halfWidths.mutable_data();
  if (!summary_.Refined.Model || !summary_.Refined.Statistics) {
    std::fill_n(v, n, kNotKnown);
    std::fill_n(h, n, kNotKnown);
    return py::make_tuple(values, halfWidths);
  }
  // Built only when a prediction needs it. The curve refers to summary_.Refined, so summary_ must
  // not be replaced or moved from once it exists.
  if (!curve_) curve_ = std::make_unique<refine::FittedCurve>(summary_.Refined);
  const double* xs = x.data();
  for (std::size_t i = 0; i < n; ++i) {
    const refine::CurvePoint point = curve_->At(xs[i]);
    v[i] = Known(point.Y);
    h[i] = Known(point.HalfWidth);
  }
  // The results were computed as flat arrays and take x's shape again here: a 2 x 3 x is worked
  // through as 6 numbers and comes back as 2 x 3.
  return py::make_tuple(
      values.reshape(std::vector<py::ssize_t>(x.shape(), x.shape() + x.ndim())),
      halfWidths.reshape(std::vector<py::ssize_t>(x.shape(), x.shape() + x.ndim())));
}

py::dict FitResult::ToDict() const {
  const refine::Refinement& r = summary_.Refined;
  const auto& statistics = r.Statistics;
  // Anything in NoErrors suppresses the standard errors, the intervals and the correlation
  // together, while rss, sigma and the other figures below depend on the statistics alone.
  const bool hasErrors = statistics && statistics->NoErrors.empty();
  py::dict parameters;
  for (std::size_t k = 0; k < r.Names.size() && k < r.Result.Parameters.size(); ++k) {
    py::dict entry;
    entry["value"] = NumberOrNone(r.Result.Parameters[k]);
    // Set first, so that both keys exist for every parameter listed, even one without a standard
    // error.
    entry["std_error"] = py::none();
    entry["ci95"] = py::none();
    if (hasErrors && statistics->Errors[k].StdError) {
      const refine::ParameterError& error = statistics->Errors[k];
      entry["std_error"] = NumberOrNone(*error.StdError);
      py::list interval;
      interval.append(NumberOrNone(error.Low));
      interval.append(NumberOrNone(error.High));
      entry["ci95"] = interval;
    }
    parameters[py::str(r.Names[k])] = entry;
  }
  py::object correlation = py::none();
  if (hasErrors) {
    py::list rows;
    for (const std::vector<double>& row : statistics->Correlation) {
      py::list line;
      for (const double value : row) line.append(NumberOrNone(value));
      rows.append(line);
    }
    correlation = rows;
  }
  py::dict d;
  d["status"] = Status();
  d["rss"] = statistics ? NumberOrNone(statistics->Rss) : py::none();
  // Sigma and the two R squared accessors give NaN for a figure the statistics lack, and
  // NumberOrNone makes that None, so a reader sees no difference between a missing figure and
  // missing statistics.
  d["sigma"] = statistics ? NumberOrNone(Sigma()) : py::none();
  d["dof"] = Dof();
  d["r_squared"] = statistics ? NumberOrNone(RSquared()) : py::none();
  d["adjusted_r_squared"] = statistics ? NumberOrNone(AdjustedRSquared()) : py::none();
  d["iterations"] = r.Result.Iterations;
  d["evaluations"] = r.Result.Evaluations;
  d["parameters"] = parameters;
  d["correlation"] = correlation;
  return d;
}

}  // namespace orvelle::python
