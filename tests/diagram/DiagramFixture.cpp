/*
 * Prepares a diagram with fixed colours and axis ranges for plotting tests, and reduces recorded
 * canvas calls to short strings. A test can filter a recording by operation, then compare the
 * described result with literal text.
 */
#include "DiagramFixture.h"

namespace orvelle::diagram {

RecordedDiagram::RecordedDiagram(double xMin, double xMax, double yMin, double yMax) {
  // The single settings follow SetProperties so that they win over whatever it assigns to the same
  // fields.
  image.SetProperties(DiagramImage1Properties());
  image.BrushColor = clWhite;
  image.PenColor = clBlue;
  image.NameFontColor = clGreen;
  image.XYFontSize = 12;
  image.XMin = xMin;
  image.XMax = xMax;
  image.YMin = yMin;
  image.YMax = yMax;
}

void ShowPoints(TDiagramImage& image, const DataExtents& extents, PointSource points) {
  image.SetProperties(DiagramImage1Properties());
  StartDataDiagram(image);
  SetDataExtents(image, extents);
  PlotDataPoints(image, points);
}

std::string Describe(const CanvasCall& call) {
  const auto point = [](int x, int y) { return std::to_string(x) + "," + std::to_string(y); };
  switch (call.Op) {
    case CanvasOp::MoveTo:
      return "M " + point(call.X1, call.Y1);
    case CanvasOp::LineTo:
      // A line from (60, 284) to (61, 282) reads "L 60,284-61,282".
      return "L " + point(call.X1, call.Y1) + "-" + point(call.X2, call.Y2);
    case CanvasOp::Rectangle:
      return "R " + point(call.X1, call.Y1) + "-" + point(call.X2, call.Y2);
    case CanvasOp::TextOut:
      return "T " + point(call.X1, call.Y1) + " '" + call.Text + "'";
  }
  // An Op outside the four cases gives an empty string, which still takes its place in the list
  // form below.
  return {};
}

std::vector<std::string> Describe(const std::vector<CanvasCall>& calls) {
  std::vector<std::string> lines;
  for (const CanvasCall& call : calls) lines.push_back(Describe(call));
  return lines;
}

// Returns copies in recorded order, so they outlast later changes to the recording.
std::vector<CanvasCall> CallsOf(const std::vector<CanvasCall>& calls, CanvasOp op) {
  std::vector<CanvasCall> result;
  for (const CanvasCall& call : calls) {
    if (call.Op == op) result.push_back(call);
  }
  return result;
}

}  // namespace orvelle::diagram
