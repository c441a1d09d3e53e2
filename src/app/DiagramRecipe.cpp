/*
 * Captures what a diagram shows as a recipe and paints it again later on request. The points,
 * extents and sigmas are copied out of the table, so later edits to the table do not change a
 * recipe. A fit's recipe builds on the points' recipe and adds the run, held as const behind a
 * shared pointer.
 */
#include "app/DiagramRecipe.h"

#include "diagram/DataDiagram.h"
#include "fit/ApproximationRun.h"
#include "fit/ResidualPlot.h"
#include "formula/ParamNumbering.h"

namespace orvelle::app {

DiagramRecipe PointsRecipe(const data::DataTable& table) {
  DiagramRecipe recipe;
  recipe.What = DiagramRecipe::Kind::Points;
  recipe.Extents = table.Extents();
  const auto points = table.Points().First(table.PointCount());
  recipe.Points.assign(points.begin(), points.end());
  recipe.Sigma = table.PointSigma();
  return recipe;
}

DiagramRecipe FitRecipe(const data::DataTable& table, fit::RunResult result) {
  DiagramRecipe recipe = PointsRecipe(table);
  recipe.What = DiagramRecipe::Kind::Fit;
  recipe.Run = std::make_shared<const fit::RunResult>(std::move(result));
  return recipe;
}

void DrawRecipe(const DiagramRecipe& recipe, diagram::TDiagramImage& image, fit::Session& session) {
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
  // A bare frame stops before the extents are set, as it has no data to scale to.
  if (recipe.What == DiagramRecipe::Kind::Frame) return;
  diagram::SetDataExtents(image, recipe.Extents);
  if (recipe.What == DiagramRecipe::Kind::Fit) {
    // The run's curve, with the formula's slots as the engine numbers them now (a later compile,
    // as the starting values dialog makes, may have renumbered them).
    fit::RunResult run = *recipe.Run;
    run.Numbering = formula::CompileParameters(session.Engine(), run.FormulaText).Numbering;
    fit::DrawRunPicture(image, run, session.Engine(), recipe.Residuals);
    return;
  }
  // The error bars go first, so that the points are painted over them.
  if (!recipe.Sigma.empty()) diagram::PlotErrorBars(image, recipe.Points, recipe.Sigma);
  diagram::PlotDataPoints(image, recipe.Points);
}

}  // namespace orvelle::app
