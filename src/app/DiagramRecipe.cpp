#include "app/DiagramRecipe.h"

#include "diagram/DataDiagram.h"
#include "fit/Objective.h"
#include "fit/RefinedCurve.h"
#include "formula/ParamNumbering.h"

namespace orvelle::app {

DiagramRecipe PointsRecipe(const data::DataTable& table) {
  DiagramRecipe recipe;
  recipe.What = DiagramRecipe::Kind::Points;
  recipe.Extents = table.Extents();
  const auto points = table.Points().First(table.PointCount());
  recipe.Points.assign(points.begin(), points.end());
  return recipe;
}

DiagramRecipe FitRecipe(fit::Session& session) {
  DiagramRecipe recipe = PointsRecipe(session.Table());
  const fit::FitState& state = session.State();
  recipe.What = DiagramRecipe::Kind::Fit;
  recipe.FormulaText = state.FormulaText;
  recipe.Params = state.FitParams;
  recipe.Refined = state.Refinement && state.Refinement->Statistics;
  return recipe;
}

void DrawRecipe(const DiagramRecipe& recipe, diagram::TDiagramImage& image,
                fit::Session& session) {
  switch (recipe.What) {
    case DiagramRecipe::Kind::None:
      return;
    case DiagramRecipe::Kind::Cleared:
      image.ClearDiagram();
      return;
    default:
      break;
  }
  diagram::StartDataDiagram(image);
  if (recipe.What == DiagramRecipe::Kind::Frame) return;
  diagram::SetDataExtents(image, recipe.Extents);
  if (recipe.What == DiagramRecipe::Kind::Fit) {
    const fit::FitState& state = session.State();
    if (recipe.Refined && state.Refinement && state.Refinement->Statistics) {
      fit::DrawRefinedCurve(image, *state.Refinement);
    } else {
      // The run's curve: its formula at its fitted parameters, in a state of its own so that
      // the session's (which the starting values dialog rewrites) stays as it is.
      fit::FitState drawn;
      drawn.FormulaText = recipe.FormulaText;
      drawn.FitParams = recipe.Params;
      const formula::ParamNumbering params =
          formula::CompileParameters(session.Engine(), drawn.FormulaText).Numbering;
      fit::Objective curve(session.Engine(), drawn, session.Settings(), session.Table(), params);
      image.GraphFunction([&curve](Real6 x) { return curve.FittedFunction(x); });
    }
  }
  diagram::PlotDataPoints(image, recipe.Points);
}

}  // namespace orvelle::app
