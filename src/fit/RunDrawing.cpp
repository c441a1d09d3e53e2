#include "diagram/DataDiagram.h"
#include "fit/ApproximationRun.h"
#include "fit/RefinedCurve.h"

namespace orvelle::fit {
namespace {

// The search's fitted curve at x, evaluated as the run's objective evaluates it: the parameters
// and x written into the slots the run compiled the formula with.
long double SearchCurve(formula::FormulaEngine& engine, const RunResult& result, Real6 x) {
  formula::NameTable& names = engine.ParamTable;
  if (result.Numbering.VariableSlot != 0) names.Slots[result.Numbering.VariableSlot].value = x;
  for (int k = 0; k < result.Numbering.Count; ++k) {
    names.Slots[result.Numbering.Slots[k]].value = result.Parameters[k];
  }
  return engine.EvaluateFormula(result.FormulaText);
}

}  // namespace

void DrawRunResult(diagram::TDiagramImage& image, const RunResult& result,
                   formula::FormulaEngine& engine) {
  if (result.Refined && result.Refined->Refined.Statistics) {
    DrawRefinedCurve(image, result.Refined->Refined);
  } else {
    image.GraphFunction([&](Real6 x) -> Real6 { return SearchCurve(engine, result, x); });
  }
  if (!result.Sigma.empty()) diagram::PlotErrorBars(image, result.Points, result.Sigma);
  diagram::PlotDataPoints(image, result.Points);
}

}  // namespace orvelle::fit
