#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/DataPoint.h"
#include "common/Real6.h"
#include "formula/ParamNumbering.h"
#include "refine/Solve.h"

namespace orvelle::fit {

enum class RunOutcome {
  Completed,       // the report says "Calculation Accomplished"
  Stopped,         // the user stopped a search; the report says "Calculation Stopped"
  EndedByMessage,  // a message about the data or the formula ended the run
  Declined,        // the answer No to the question about unentered starting values
};

// What one approximation run found, as a value: the report, the JSON and the drawing are made
// from it.
struct RunResult {
  RunOutcome Outcome = RunOutcome::EndedByMessage;
  // The formula without blanks, its parameters' names as the report prints them and their
  // numbering in the engine's name table.
  std::string FormulaText;
  std::vector<std::string> Names;
  formula::ParamNumbering Numbering;
  // The used points as the search saw them, rounded to Real6, and their extents.
  std::vector<DataPoint> Points;
  // The sigma of those points when one has any (NaN where one has none); empty otherwise. The
  // residual plot draws its error bars from them.
  std::vector<double> Sigma;
  // The search: its parameters, S, iterations and calls of Sum.
  std::vector<Real6> Parameters;
  Real6 S{};
  int IterationCount = 0;
  double SumCallCount = 0;
  // With the refinement on: the fault's message where the search faulted at its start values
  // (Parameters are those, S is not known) and the run went on to the refinement; else empty.
  std::string SearchFault;
  // The refinement, when the run reached it with Refine on (its reason says why it was skipped
  // where it was).
  std::optional<refine::FitSummary> Refined;
  // The report lines the run appended, and the messages it showed, in order.
  std::vector<std::string> ReportLines;
  std::vector<std::string> Messages;

  // A run that wrote its report: completed or stopped.
  bool Reported() const {
    return Outcome == RunOutcome::Completed || Outcome == RunOutcome::Stopped;
  }
};

}  // namespace orvelle::fit
