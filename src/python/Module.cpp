// The Python module orvelle._orvelle: the precise least-squares path on NumPy arrays, one fit or
// many of one formula in parallel. The package orvelle (orvelle/__init__.py) exports it.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "orvelle/Version.h"
#include "python/FitResult.h"
#include "python/Problems.h"
#include "refine/SolveMany.h"

namespace orvelle::python {
namespace {

// As the run's refinement: from given values without a search, else with the global one.
refine::FitOptions Options(bool startsGiven, const py::object& threads, bool absoluteSigma) {
  // Reads the Python object threads, so it must run with the GIL held. None becomes 0, which by
  // the help text below stands for every CPU; a negative number raises ValueError in Python.
  refine::FitOptions options;
  options.AbsoluteSigma = absoluteSigma;
  options.ParameterTolerance = refine::kStepToleranceAfterSearch;
  options.SearchGlobally = !startsGiven;
  options.Threads = threads.is_none() ? 0 : threads.cast<int>();
  if (options.Threads < 0) throw py::value_error("threads must be 0 or more");
  return options;
}

using Quick = refine::ManyFitOptions::Quick;

// Data sets per round of FitAll: enough to keep every thread busy, few enough that a round's
// problems and summaries stay small beside the data.
constexpr std::size_t kSetsPerRound = 2048;

// A data set's summary, none where Errors says why it cannot be fitted.
using Take = std::function<void(std::size_t set, std::optional<refine::FitSummary> summary)>;

// Fits the problems that may be fitted, with the GIL released and without their curves, a round
// of data sets at a time, and hands each set's summary to take: on the thread
// that fitted it, which frees it there (take must be safe to call from several threads at once
// for different sets, and must not touch Python objects).
void FitAll(Problems& problems, const refine::FitOptions& options, Quick quick, const Take& take) {
  // Held released for the whole function and taken back on leaving it, also by an exception.
  // Build, take and the solver all run without the GIL from here on, so none of them may touch a
  // Python object.
  const py::gil_scoped_release released;
  std::vector<std::size_t> setOf;  // of the round's fits
  refine::ManyFitOptions many;
  many.QuickFromGivenStarts = quick;
  many.Curve = false;
  // index counts the fits of the current round, not the data sets, so it goes through setOf.
  // Worker threads read setOf without a lock; it may therefore change only between rounds.
  many.Finished = [&](int index, refine::FitSummary& summary) {
    take(setOf[static_cast<std::size_t>(index)], std::move(summary));
  };
  const std::size_t sets = problems.Fits.size();
  for (std::size_t first = 0; first < sets; first += kSetsPerRound) {
    // The last round takes what is left: 5000 sets make rounds of 2048, 2048 and 904.
    const std::size_t count = std::min(kSetsPerRound, sets - first);
    // Building is spread over the threads as well. The runner counts from 0 in each round, so
    // first is added to reach the set's own number.
    refine::ThreadsRunner(options.Threads)(static_cast<int>(count), [&problems, first](int i) {
      problems.Build(first + static_cast<std::size_t>(i));
    });
    // Local to the round, so that its problems are freed before the next round builds more.
    std::vector<refine::FitProblem> fits;
    setOf.clear();
    for (std::size_t i = first; i < first + count; ++i) {
      // A set that could not be built is reported at once, on this thread, and gets no fit. Fit
      // and set numbers then drift apart: in the round from 2048, with an error in set 2049, fits
      // 0 and 1 are sets 2048 and 2050.
      if (problems.Errors[i]) {
        take(i, std::nullopt);
        continue;
      }
      // Moved rather than copied to keep the memory down. The entry in problems.Fits is spent
      // afterwards, so a Problems can go through FitAll only once.
      fits.push_back(std::move(problems.Fits[i]));
      setOf.push_back(i);
    }
    refine::SolveMany(fits, options, many);
  }
}

std::unique_ptr<FitResult> Fit(const std::string& formula, const DoubleArray& x,
                               const DoubleArray& y, const py::object& sigma,
                               const py::object& start, const py::object& fix,
                               const py::object& bounds, bool absoluteSigma,
                               const py::object& threads) {
  // Only set 0 is built and solved below, so a y with several rows is turned away before any work
  // is done.
  if (y.ndim() != 1 || x.ndim() != 1) throw py::value_error("x and y must have 1 dimension");
  Problems problems = MakeProblems(formula, x, y, start, sigma, fix, bounds);
  const refine::FitOptions options = Options(problems.StartsGiven, threads, absoluteSigma);
  problems.Build(0);
  // With a single fit, the reason it cannot be made becomes a ValueError; FitMany records it in
  // the set's status and goes on with the others.
  if (problems.Errors[0]) throw py::value_error(*problems.Errors[0]);
  // Declared outside the block so that it outlives it. The block's end takes the GIL back before
  // the result goes to Python, and other Python threads can run while Solve works.
  refine::FitSummary summary;
  {
    const py::gil_scoped_release released;
    summary = refine::Solve(problems.Fits[0], options);
  }
  // Handed over by pointer because a FitResult can be neither copied nor moved.
  return std::make_unique<FitResult>(std::move(summary));
}

py::dict FitMany(const std::string& formula, const DoubleArray& x, const DoubleArray& y,
                 const py::object& sigma, const py::object& start, const py::object& fix,
                 const py::object& bounds, bool absoluteSigma, const py::object& threads,
                 bool polish) {
  if (y.ndim() != 2) throw py::value_error("y must have 2 dimensions: data sets x points");
  Problems problems = MakeProblems(formula, x, y, start, sigma, fix, bounds);
  const std::size_t sets = problems.Fits.size(), p = problems.Names.size();
  // Allocated while the GIL is held and left uninitialised. Each row is filled by the take call
  // for its set, which is why sets that cannot be fitted must go through take too.
  py::array_t<double> parameters({sets, p}), errors({sets, p}), rss(sets), rSquared(sets);
  py::array_t<bool> converged(sets);
  // Raw views, written with the GIL released.
  double* const values = parameters.mutable_data();
  double* const e = errors.mutable_data();
  double* const rssOut = rss.mutable_data();
  double* const rSquaredOut = rSquared.mutable_data();
  // Each flag is a byte of its own, so threads may write neighbouring flags at once; the packed
  // bits of a std::vector<bool> would not allow that.
  bool* const convergedOut = converged.mutable_data();
  // Kept as C++ strings because the worker threads cannot make Python ones; they become a list
  // after FitAll.
  std::vector<std::string> statusText(sets);
  // Runs on several threads at once and needs no lock, since the call for set i writes only row i
  // or entry i of each output. Without a summary both pointers are null, and the row becomes NaN,
  // not converged, with an error status.
  const Take take = [&](std::size_t i, std::optional<refine::FitSummary> s) {
    const refine::Refinement* r = s ? &s->Refined : nullptr;
    const auto* statistics = r && r->Statistics ? &*r->Statistics : nullptr;
    for (std::size_t k = 0; k < p; ++k) {
      // The arrays are stored row by row: with p = 3, parameter k = 1 of set i = 2 goes to 2 * 3 +
      // 1 = 7.
      values[i * p + k] =
          r && k < r->Result.Parameters.size() ? r->Result.Parameters[k] : kNotKnown;
      const bool known =
          statistics && k < statistics->Errors.size() && statistics->Errors[k].StdError.has_value();
      e[i * p + k] = known ? *statistics->Errors[k].StdError : kNotKnown;
    }
    rssOut[i] = statistics ? statistics->Rss : kNotKnown;
    rSquaredOut[i] = statistics && statistics->RSquared ? *statistics->RSquared : kNotKnown;
    convergedOut[i] = r && r->Result.Status == refine::RefineStatus::Converged;
    // FitAll leaves the summary out only where Errors[i] is set, so there is a text to read when r
    // is null.
    statusText[i] = r ? refine::StatusText(r->Result) : "error: " + *problems.Errors[i];
  };
  // Options is evaluated as an argument, before FitAll releases the GIL, as its use of threads
  // requires.
  FitAll(problems, Options(problems.StartsGiven, threads, absoluteSigma),
         polish ? Quick::ToLastDigits : Quick::ToRssRounding, take);
  py::list status;
  for (const std::string& text : statusText) status.append(text);
  py::dict result;
  result["names"] = problems.Names;
  // The dictionary takes references to the arrays filled above; the numbers are not copied.
  result["parameters"] = parameters;
  result["std_errors"] = errors;
  result["rss"] = rss;
  result["r_squared"] = rSquared;
  result["status"] = status;
  result["converged"] = converged;
  return result;
}

// The text Python's help shows for fit. Adjacent literals are joined as they stand, so a line
// breaks only at a \n and words need their own space at a seam. It states defaults that are set in
// the module definition, so the two must be changed together.
constexpr const char* kFitDoc =
    "Fits formula to the points (x, y), 1-D arrays of one length; a NaN leaves a point out. start: "
    "a\n"
    "dict of starting values by parameter name (compared without letter case; 1 for one not "
    "named),\n"
    "or None for the global search. threads: for the global search, None for every CPU. sigma:\n"
    "the standard deviation of each y (an array like y; the fit then weighs by 1/sigma^2, and\n"
    "absolute_sigma=True takes them as known, not relative). fix: a dict of values held fixed by\n"
    "name; bounds: a dict of (low, high) by name, None for an open side. Returns a FitResult:\n"
    "parameters (dict), std_errors, ci95 (p x 2), covariance and correlation (p x p; NaN where\n"
    "not determined), rss, chi_square (the weighted sum of squares; the RSS unweighted), "
    "r_squared, adjusted_r_squared, sigma, dof, status, converged, residuals (y - "
    "f\n"
    "at the used points), fitted, predict(x) -> (values, half widths of the 95% band) and "
    "to_dict()\n"
    "(the fields of `orvelle-fit fit --json`'s \"refined\" object).";

// The help text of fit_many, joined from its literals in the same way; the keys it names are those
// of the dictionary FitMany returns.
constexpr const char* kFitManyDoc =
    "Fits formula to every row of y (data sets x points) in parallel on threads threads (None: "
    "every\n"
    "CPU), the formula compiled once; x is shared (1-D, one per point) or one row per data set "
    "(the\n"
    "shape of y); a NaN leaves a point out. start: None (the global search for each data set), or "
    "a\n"
    "dict by parameter name of a number (one start for all) or of a sequence (one per data set). "
    "The\n"
    "GIL is released while it fits. Returns a dict: names (the parameters), parameters and "
    "std_errors\n"
    "(data sets x parameters), rss, r_squared, converged (by data set) and status (a list of "
    "str);\n"
    "NaN where a figure is not known. Each row is what fit gives for the same data and start, to\n"
    "the rounding of the last digits: from given starts a quicker local fit runs first (plain\n"
    "Levenberg-Marquardt and the Gauss-Newton polish, the usual one where it gives up). With\n"
    "polish=False it ends once no step is predicted to lower the RSS beyond rounding: the same\n"
    "RSS to rounding, the parameters to about six digits where the RSS is flat, in about 40% of\n"
    "the passes.";

}  // namespace
}  // namespace orvelle::python

// The name here must match the extension's file name, since Python looks for an initialisation
// function made from it when importing.
PYBIND11_MODULE(_orvelle, m) {
  namespace py = pybind11;
  using orvelle::python::FitResult;
  m.doc() = "Least-squares fits of Orvelle formulas to NumPy arrays (see the orvelle package).";
  m.attr("__version__") = std::string(orvelle::kVersion);

  // No constructor is bound, so Python code gets a FitResult only from fit. The class is
  // registered before fit so that the generated signature can show its Python name. rss and
  // chi_square share one getter and are always equal.
  py::class_<FitResult>(m, "FitResult", "The outcome of one fit; see orvelle.fit.")
      .def_property_readonly("names", &FitResult::Names)
      .def_property_readonly("parameters", &FitResult::Parameters)
      .def_property_readonly("std_errors", &FitResult::StdErrors)
      .def_property_readonly("ci95", &FitResult::Ci95)
      .def_property_readonly("covariance", &FitResult::Covariance)
      .def_property_readonly("correlation", &FitResult::Correlation)
      .def_property_readonly("rss", &FitResult::Rss)
      .def_property_readonly("chi_square", &FitResult::Rss)
      .def_property_readonly("r_squared", &FitResult::RSquared)
      .def_property_readonly("adjusted_r_squared", &FitResult::AdjustedRSquared)
      .def_property_readonly("sigma", &FitResult::Sigma)
      .def_property_readonly("dof", &FitResult::Dof)
      .def_property_readonly("status", &FitResult::Status)
      .def_property_readonly("converged", &FitResult::Converged)
      .def_property_readonly("residuals", &FitResult::Residuals)
      .def_property_readonly("fitted", &FitResult::Fitted)
      .def("predict", &FitResult::Predict, py::arg("x"),
           "The curve and the half width of its 95% band at x, as two arrays of x's shape.")
      .def("to_dict", &FitResult::ToDict,
           "The fields of `orvelle-fit fit --json`'s refined object.")
      .def("__repr__", [](const FitResult& r) {
        // std::to_string writes six decimals, so an rss of 1e-9 shows as 0.000000; the rss
        // property gives the full value.
        return "<orvelle.FitResult " + r.Status() + ", rss " + std::to_string(r.Rss()) + ">";
      });

  // py::arg names are matched to the C++ parameters by position alone, so a parameter added to or
  // moved in Fit has to be added or moved here as well.
  m.def("fit", &orvelle::python::Fit, py::arg("formula"), py::arg("x"), py::arg("y"),
        py::arg("sigma") = py::none(), py::arg("start") = py::none(), py::arg("fix") = py::none(),
        py::arg("bounds") = py::none(), py::arg("absolute_sigma") = false,
        py::arg("threads") = py::none(), orvelle::python::kFitDoc);
  // polish defaults to true, so the quicker stop at the rounding of the RSS has to be asked for.
  m.def("fit_many", &orvelle::python::FitMany, py::arg("formula"), py::arg("x"), py::arg("y"),
        py::arg("sigma") = py::none(), py::arg("start") = py::none(), py::arg("fix") = py::none(),
        py::arg("bounds") = py::none(), py::arg("absolute_sigma") = false,
        py::arg("threads") = py::none(), py::arg("polish") = true, orvelle::python::kFitManyDoc);
}
