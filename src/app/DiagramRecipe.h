#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/DataPoint.h"
#include "diagram/DiagramImage.h"
#include "fit/RunResult.h"
#include "fit/Session.h"

namespace orvelle::app {

// What the main window's diagram shows, kept so that the same picture can be drawn again at
// another size (a resized window, a picture saved at a chosen size) by the diagram's own rules:
// a larger image gets a larger plot rectangle, with ticks, labels, grid and margins placed as
// the drawing places them at any size.
struct DiagramRecipe {
  enum class Kind {
    None,     // nothing drawn yet
    Cleared,  // the image filled with its background (New)
    Frame,    // the data diagram started, nothing plotted (a run that ended early)
    Points,   // the data points
    Fit,      // the fitted curve (over its band when refined) and the points
  };
  Kind What = Kind::None;
  DataExtents Extents{};
  std::vector<DataPoint> Points;
  // The points' sigma, for their error bars; empty without sigma.
  std::vector<double> Sigma;
  // Of a fit: the run's result, which the curve is drawn from.
  std::shared_ptr<const fit::RunResult> Run;
  // Of a fit: the residual plot under the diagram, when the run has residuals to show.
  bool Residuals = false;

  // A recipe that needs nothing but its kind (None, Cleared, Frame).
  static DiagramRecipe Only(Kind what) {
    DiagramRecipe recipe;
    recipe.What = what;
    return recipe;
  }
};

// The recipe of the points the table last converted, as the point display draws them.
DiagramRecipe PointsRecipe(const data::DataTable& table);
// The recipe of the picture the last completed (or stopped) run drew, from the session's state.
DiagramRecipe FitRecipe(const data::DataTable& table, fit::RunResult result);

// Draws the recipe onto `image`, whatever its size, as the point display and the approximation
// run draw it, with the session's formula engine and settings. Throws FloatFault where the
// drawing faults, keeping what was drawn before.
void DrawRecipe(const DiagramRecipe& recipe, diagram::TDiagramImage& image, fit::Session& session);

}  // namespace orvelle::app
