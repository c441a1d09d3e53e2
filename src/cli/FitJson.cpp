/*
 * Turns a finished run into one indented JSON text. FitResultsJson builds the top object:
 * SearchObject gives the search part, GlobalObject the global one and RefinedObject the refined
 * one, which calls AddLimit for limited parameters and AddWeightedFigures for a weighted fit. The
 * ordered JSON type keeps keys as inserted, so the order of the assignments is the order of the
 * output. JSON has no NaN or infinity, so the Number overloads turn a missing or non-finite value
 * into null.
 */
#include "cli/FitJson.h"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "common/Real6.h"
#include "refine/Solve.h"

namespace orvelle::cli {
namespace {

using Json = nlohmann::ordered_json;

Json Number(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

// An empty optional and one holding a non-finite value both end as null; a reader of the JSON
// cannot tell them apart.
Json Number(const std::optional<double>& value) { return value ? Number(*value) : Json(nullptr); }

// After a search fault only the fault text and the parameters are written, so S, R2_figure,
// iterations and sum_calls are absent there rather than null. Relies on result.Parameters having
// an entry for each name.
Json SearchObject(const fit::RunResult& result) {
  // Widened before the subtraction, so that the percentage below is narrowed to double only at the
  // end: S = 0.25 gives 100 * (1 - 0.25) = 75.
  const long double s = result.S;
  Json parameters = Json::object();
  for (std::size_t i = 0; i < result.Names.size(); ++i) {
    parameters[result.Names[i]] = ToDouble(result.Parameters[i]);
  }
  if (!result.SearchFault.empty()) {  // the search faulted at its start, the refinement went on
    return Json{{"fault", result.SearchFault}, {"parameters", std::move(parameters)}};
  }
  return Json{{"S", Number(ToDouble(result.S))},
              {"R2_figure", Number(static_cast<double>(100.0L * (1.0L - s)))},
              {"iterations", result.IterationCount},
              {"sum_calls", static_cast<std::int64_t>(result.SumCallCount)},
              {"parameters", std::move(parameters)}};
}

// The fields of a parameter of a refinement that fixes or bounds any: "fixed", "at_bound"
// (null, "lower" or "upper") and "bounds" ([low, high], null for a side without one).
void AddLimit(Json& entry, const refine::ParameterLimit& limit) {
  entry["fixed"] = limit.Fixed;
  entry["at_bound"] = limit.AtBound == refine::BoundSide::None    ? Json(nullptr)
                      : limit.AtBound == refine::BoundSide::Lower ? Json("lower")
                                                                  : Json("upper");
  entry["bounds"] = Json::array({Number(limit.Lower), Number(limit.Upper)});
}

// The fields a fit weighted by a sigma per point adds; an unweighted one has none of them.
void AddWeightedFigures(const refine::FitStatistics& statistics, Json& refined) {
  refined["weighted"] = true;
  refined["sigma_errors"] = statistics.AbsoluteSigma ? "absolute" : "relative";
  refined["chi_square"] = Number(statistics.Rss);
  refined["reduced_chi_square"] = Number(statistics.ReducedChiSquare);
  // With relative sigmas the scale of chi-square is arbitrary, so a probability drawn from it
  // would mean nothing; the key is left out.
  if (statistics.AbsoluteSigma) refined["chi_square_q"] = Number(statistics.ChiSquareQ);
  refined["weighted_r_squared"] = Number(statistics.WeightedRSquared);
}

}  // namespace

Json RefinedObject(const refine::Refinement& refinement, const std::vector<std::string>& names) {
  const refine::RefineResult& result = refinement.Result;
  const std::optional<refine::FitStatistics>& statistics = refinement.Statistics;
  // Guards each read of Errors and Correlation below: statistics can be present and still carry no
  // errors, and then NoErrors is not empty.
  const bool hasErrors = statistics && statistics->NoErrors.empty();
  Json parameters = Json::object();
  // Stops at the shorter list, so a result without parameters gives an empty object.
  for (std::size_t i = 0; i < names.size() && i < result.Parameters.size(); ++i) {
    // Both error keys start as null and are overwritten in place, so they are present for each
    // parameter and keep their position.
    Json entry{{"value", Number(result.Parameters[i])}, {"std_error", nullptr}, {"ci95", nullptr}};
    if (hasErrors && statistics->Errors[i].StdError) {
      const refine::ParameterError& error = statistics->Errors[i];
      entry["std_error"] = Number(error.StdError);
      entry["ci95"] = Json::array({Number(error.Low), Number(error.High)});
    }
    if (hasErrors && !statistics->Errors[i].NotDetermined.empty()) {
      entry["reason"] = statistics->Errors[i].NotDetermined;
    }
    // Limits may be shorter than the parameters, or empty; the limit keys are then absent.
    if (i < refinement.Limits.size()) AddLimit(entry, refinement.Limits[i]);
    parameters[names[i]] = std::move(entry);
  }
  Json correlation = nullptr;
  if (hasErrors) {
    correlation = Json::array();
    for (const std::vector<double>& row : statistics->Correlation) {
      Json line = Json::array();
      for (double value : row) line.push_back(Number(value));
      correlation.push_back(std::move(line));
    }
  }
  Json refined{{"status", refine::StatusWord(result.Status)},
               {"reason", result.Reason.empty() ? Json(nullptr) : Json(result.Reason)}};
  refined["rss"] = statistics ? Number(statistics->Rss) : Json(nullptr);
  refined["sigma"] = statistics ? Number(statistics->Sigma) : Json(nullptr);
  refined["dof"] = statistics ? Json(statistics->Dof) : Json(nullptr);
  // Written only when the rank falls short: rank 2 with 3 parameters adds "rank": 2, a full rank
  // adds no key.
  if (statistics && statistics->Rank < statistics->Parameters) refined["rank"] = statistics->Rank;
  refined["r_squared"] = statistics ? Number(statistics->RSquared) : Json(nullptr);
  refined["adjusted_r_squared"] = statistics ? Number(statistics->AdjustedRSquared) : Json(nullptr);
  if (statistics && statistics->Weighted) AddWeightedFigures(*statistics, refined);
  refined["iterations"] = result.Iterations;
  refined["evaluations"] = result.Evaluations;
  refined["parameters"] = std::move(parameters);
  refined["correlation"] = std::move(correlation);
  if (const std::vector<std::string> poor = refine::PoorlyDeterminedNames(refinement);
      !poor.empty()) {
    refined["poorly_determined"] = poor;
  }
  return refined;
}

Json GlobalObject(const refine::GlobalSummary& summary) {
  return Json{{"samples", summary.Samples},
              {"nonlinear_parameters", summary.NonlinearParameters},
              {"local_fits", summary.LocalFits},
              {"best", summary.Best},
              {"separable_parameters", summary.SeparableNames},
              {"stopped", summary.Stopped}};
}

std::string FitResultsJson(const fit::RunResult& result) {
  const std::optional<refine::FitSummary>& refined = result.Refined;
  // A stop ends whichever stage it meets, and the later ones at once: any stopped stage counts.
  const bool stopped = result.Outcome == fit::RunOutcome::Stopped ||
                       (refined && refined->Global && refined->Global->Stopped) ||
                       (refined && refined->Refined.Result.Status == refine::RefineStatus::Stopped);
  Json results{{"formula", result.FormulaText},
               {"outcome", stopped ? "stopped" : "completed"},
               {"points", result.Points.size()},
               {"search", SearchObject(result)}};
  // A run without a refinement still gets both keys, as null; global is also null when the
  // refinement had no global search.
  results["global"] = refined && refined->Global ? GlobalObject(*refined->Global) : Json(nullptr);
  results["refined"] = refined ? RefinedObject(refined->Refined, result.Names) : Json(nullptr);
  // Must follow the assignment of "refined" above, since it adds a key to that object.
  if (refined && !refined->BestStart.empty()) results["refined"]["best_start"] = refined->BestStart;
  return results.dump(2);
}

}  // namespace orvelle::cli
