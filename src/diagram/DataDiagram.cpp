#include "diagram/DataDiagram.h"

#include <cstdint>

namespace orvelle::diagram {

namespace {

// Exact: a Real6 holds 40 significant bits.
double AsDouble(Real6 value) { return static_cast<double>(static_cast<long double>(value)); }

}  // namespace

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
  image.XMin = AsDouble(extents.XMin);
  image.XMax = AsDouble(extents.XMax);
  image.YMin = AsDouble(extents.YMin);
  image.YMax = AsDouble(extents.YMax);
}

void PlotDataPoints(TDiagramImage& image, PointSource points) {
  image.PenColor = clRed;
  image.PenWidth = 4;
  image.GraphPlot(points, static_cast<std::int32_t>(points.size()));
  image.PenWidth = 1;
}

}  // namespace orvelle::diagram
