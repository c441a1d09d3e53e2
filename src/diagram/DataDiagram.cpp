/*
 * Sets up and draws the data diagram through the fields of one TDiagramImage, which carry colours,
 * extents and pen width from step to step. SetDataExtents must come before PlotErrorBars, which
 * cuts the bars at the image's YMin and YMax. Both plotting functions overwrite the pen fields
 * without restoring the caller's values.
 */
#include "diagram/DataDiagram.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/Real6.h"

namespace orvelle::diagram {

void StartDataDiagram(TDiagramImage& image) {
  image.Setka = true;
  image.GraphAxes = true;
  image.BrushColor = clWhite;
  image.PenColor = clBlue;
  image.NameFontColor = clGreen;
  image.XYFontColor = clBlack;
  image.ClearDiagram();
  image.Ramka(clBlue, 1);
  image.XYFontSize = 12;
}

void SetDataExtents(TDiagramImage& image, const DataExtents& extents) {
  image.XMin = ToDouble(extents.XMin);
  image.XMax = ToDouble(extents.XMax);
  image.YMin = ToDouble(extents.YMin);
  image.YMax = ToDouble(extents.YMax);
}

void PlotDataPoints(TDiagramImage& image, PointSource points) {
  image.PenColor = clRed;
  image.PenWidth = 4;
  image.GraphPlot(points, static_cast<std::int32_t>(points.size()));
  image.PenWidth = 1;
}

void PlotErrorBars(TDiagramImage& image, PointSource points, std::span<const double> sigma) {
  image.PenColor = clRed;
  image.PenWidth = 1;
  const long double low = image.YMin, high = image.YMax;
  for (std::size_t i = 0; i < points.size() && i < sigma.size(); ++i) {
    // Written as a negation so that NaN, for which every comparison is false, is skipped too.
    if (!(sigma[i] > 0)) continue;
    const long double y = points[i].y;
    // Cut at the extents, so that the bar's ends lie on the plot rectangle at worst.
    const DataPoint ends[2] = {{points[i].x, Real6(std::max(y - sigma[i], low))},
                               {points[i].x, Real6(std::min(y + sigma[i], high))}};
    // With extents 0 to 10, y = 1 and sigma = 3 give a bar from 0 to 4.
    image.PlotDiagram(ends, 2);
  }
}

}  // namespace orvelle::diagram
