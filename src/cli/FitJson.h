#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fit/RunResult.h"
#include "refine/Solve.h"

namespace orvelle::cli {

// The results of a run that reached its report, as one JSON object (indented, no final newline):
//   formula, outcome ("completed" or "stopped"), points (N),
//   search {S, R2_figure (the report's R^2 figure, 100 (1 - S), unrounded), iterations,
//           sum_calls, parameters {name: value}},
//   global: null without the global search for the refinement's start, else {samples,
//           nonlinear_parameters, local_fits, best (the local fit kept, counted from 1; 0 when
//           no local fit bettered the search's values), separable_parameters [name, ...]},
//   refined: null without the refinement, else {status, rss, sigma, dof, r_squared,
//            adjusted_r_squared, iterations, evaluations,
//            parameters {name: {value, std_error, ci95 [low, high]}}, correlation [[...], ...]}.
// Names as the report prints them, parameters in the run's order. What the refinement does not
// know (no statistics, an undetermined parameter, no errors) is null. Every number is written so
// that it reads back as the same double.
std::string FitResultsJson(const fit::RunResult& result);

// The "refined" object of those results for refinement, its parameters under names; and the
// "global" one for summary. The batch writes the same objects.
nlohmann::ordered_json RefinedObject(const refine::Refinement& refinement,
                                     const std::vector<std::string>& names);
nlohmann::ordered_json GlobalObject(const refine::GlobalSummary& summary);

}  // namespace orvelle::cli
