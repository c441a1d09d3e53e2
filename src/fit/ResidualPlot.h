#pragma once

#include <span>

#include "diagram/DiagramImage.h"
#include "fit/RunResult.h"
#include "formula/FormulaEngine.h"
#include "refine/Solve.h"

namespace orvelle::fit {

// Whether a run's result has a residual plot to show: a refinement that drew its curve, with a
// residual at each of its points.
bool HasResidualPlot(const RunResult& result);

// The rows the residual plot takes at the bottom of a picture of the given height; the diagram
// of the fit keeps the rest.
int ResidualPlotHeight(int pictureHeight);

// The residual plot on a diagram of its own: the refinement's residuals y - f against x over the
// data's x extents, as red dots, a blue line at zero and, where sigma gives a point's standard
// deviation (NaN or missing: none), a red bar from r - sigma to r + sigma. The y axis is
// symmetric about zero and covers the dots and the bars. Draws the axes; throws FloatFault as
// the plot operations do.
void DrawResidualPlot(diagram::TDiagramImage& image, const refine::FitSummary& summary,
                      std::span<const double> sigma, const DataExtents& extents);

// The picture of a reported run on image. With `residuals` and a result that has them, the whole
// image is cleared, the data diagram (StartDataDiagram, the data's extents, DrawRunResult) takes
// the upper part and the residual plot (with the result's Sigma) the rows under it; otherwise it
// is DrawRunResult on image as the caller prepared it. Throws FloatFault as the drawing faults.
void DrawRunPicture(diagram::TDiagramImage& image, const RunResult& result,
                    formula::FormulaEngine& engine, bool residuals);

}  // namespace orvelle::fit
