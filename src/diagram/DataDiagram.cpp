/*
 * Drives one diagram image through its properties, which the drawing calls read at the moment they
 * run.
 */
#include "diagram/DataDiagram.h"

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
  // Needs BrushColor set already, and leaves the canvas brush white for Ramka, which repaints the
  // inside.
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
  // Keeps a later curve from being drawn 4 pixels wide.
  image.PenWidth = 1;
}

}  // namespace orvelle::diagram
