#pragma once

#include <span>

#include "common/DataPoint.h"
#include "diagram/DiagramImage.h"
#include "diagram/PointSource.h"

namespace orvelle::diagram {

// The main window's diagram of the data, drawn the same way by the approximation run and by the
// point display: StartDataDiagram, SetDataExtents, the run's curve if any, then PlotDataPoints.

// The data diagram afresh: grid and axes on, white brush, blue pen, green names, black labels
// of height 12; the image cleared and framed in blue.
void StartDataDiagram(TDiagramImage& image);

// The plot rectangle spans the data exactly, with no margin.
void SetDataExtents(TDiagramImage& image, const DataExtents& extents);

// Each point as a red dot 4 pixels across (drawing the axes first when they are still due);
// leaves PenColor red and PenWidth 1. Throws FloatFault as GraphPlot does.
void PlotDataPoints(TDiagramImage& image, PointSource points);

// A vertical error bar from y - sigma to y + sigma at each point, cut at the plot rectangle, in
// red one pixel wide (the points' colour); none where sigma (one per point) is NaN or not above
// 0. Leaves PenColor red and PenWidth 1. Throws FloatFault as PlotDiagram does.
void PlotErrorBars(TDiagramImage& image, PointSource points, std::span<const double> sigma);

}  // namespace orvelle::diagram
