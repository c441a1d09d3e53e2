#pragma once

#include <string>
#include <vector>

#include "diagram/DataDiagram.h"
#include "diagram/DiagramImage.h"
#include "diagram/RecordingCanvas.h"

namespace orvelle::diagram {

// The main window's diagram on a recording canvas, prepared as the point display prepares it:
// white background, blue plots, black labels, green names, label font 12.
struct RecordedDiagram {
  RecordedDiagram(double xMin, double xMax, double yMin, double yMax);

  RecordingCanvas canvas{kDiagramImage1Width, kDiagramImage1Height};
  TDiagramImage image{canvas};
};

// The point display on `image`, the main window's diagram, as the window draws it.
void ShowPoints(TDiagramImage& image, const DataExtents& extents, PointSource points);

// A call as a short line: "M x,y", "L x1,y1-x2,y2" or "T x,y 'text'".
std::string Describe(const CanvasCall& call);
std::vector<std::string> Describe(const std::vector<CanvasCall>& calls);

// Only the calls of one kind.
std::vector<CanvasCall> CallsOf(const std::vector<CanvasCall>& calls, CanvasOp op);

}  // namespace orvelle::diagram
