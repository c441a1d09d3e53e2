#pragma once

#include <chrono>
#include <string>

#include "data/DataTable.h"
#include "data/Dataset.h"
#include "diagram/DiagramImage.h"
#include "fit/CalcSettings.h"
#include "fit/FitState.h"
#include "fit/RunResult.h"
#include "fit/RunUi.h"
#include "formula/FormulaEngine.h"

namespace orvelle::fit {

// What one approximation run works on. The program's Session owns each of these once and lends
// them to every run (Session::Parts).
struct RunParts {
  formula::FormulaEngine& Engine;
  // The window's data; the run checks and reads it unless Data is given.
  data::DataTable& Table;
  diagram::TDiagramImage& DiagramImage1;
  const CalcSettings& Settings;
  FitState& State;
  RunUi& Ui;
  // The data of a front end that has no table (the command line): when set, the run takes its
  // points from here, with the table's checks on the used points, and leaves Table alone.
  const data::Dataset* Data = nullptr;
  // Least time between two RunUi::ReportProgress calls (looked at every few hundred calls of
  // Sum, never more often).
  std::chrono::milliseconds ProgressInterval{250};
  // False leaves DiagramImage1 alone: a front end that shows no picture has the run draw nothing
  // (so that drawing, which can fault on extreme data, cannot end a finished run).
  bool DrawsDiagram = true;
};

// The approximation run: prepares the diagram, checks the table and the formula (the first
// failing check shows its message and ends the run), finds the starting values (one-parameter
// searches, or Settings.CustomParams' values), fits all parameters with DirectSearch over Sum,
// appends the report to the memo, plays "ok.wav" and draws the fitted curve and the points.
// formulaEditText is the formula as typed, blanks included.
//
// With Settings.Refine, a least-squares refinement in double precision follows the report
// (after a completed or a stopped search; Stop ends it too, and another criterion skips it): its
// section is appended to the report, the result keeps it, and the curve is drawn with the
// refined parameters over its confidence band. Without Settings.CustomParams a global search for
// the refinement's start comes first (the search's parameters one of its candidates): its one
// line precedes the section; Stop ends it with the best values so far. The refinement is
// refine::Solve's and never throws; the outcome is the search's. State.FitParams keep the search's
// values. Without Refine, the result has no refinement.
//
// Throws FloatFault when the formula faults where the run cannot go on: in the checks' compile,
// at the fit's starting point, in the report's S. Faults at trial points of a search count as
// worse values; in the starting-value phase a parameter whose variant faults gets 1. The memo,
// status bar, diagram and state keep what they hold when it is thrown.
//
// The drawing is a step after the run, from its result (DrawRunResult); the diagram is prepared
// and given the data's extents during the run, as the checks pass.
RunResult UpDateDiagram(const std::string& formulaEditText, RunParts& parts);

// The characters the run admits in a formula (after its blanks are removed); any other ends the
// run with "Impermissible symbol in function".
bool IsPermittedFormulaChar(char c);

// The run without its drawing: the preparation of the diagram aside, what UpDateDiagram does.
RunResult Approximate(const std::string& formulaEditText, RunParts& parts);

// Draws a reported run's result: the refined curve over its band where the refinement has
// statistics, else the search's curve (evaluated by engine, in which the run compiled the
// formula), then the points. Throws FloatFault as GraphFunction does.
void DrawRunResult(diagram::TDiagramImage& image, const RunResult& result,
                   formula::FormulaEngine& engine);

}  // namespace orvelle::fit
