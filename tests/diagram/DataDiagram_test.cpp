#include "diagram/DataDiagram.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "DiagramFixture.h"
#include "diagram/NullCanvas.h"

namespace orvelle::diagram {
namespace {

// The point display of two points on opposite corners: white image framed in blue, the axes,
// then one red dot at each corner of the plot rectangle.
TEST(DataDiagram, PointDisplayOfTwoPoints) {
  RecordingCanvas canvas(kDiagramImage1Width, kDiagramImage1Height);
  TDiagramImage image(canvas);
  const std::array<DataPoint, 2> points{{{1.0L, 3.0L}, {2.0L, 5.0L}}};
  ShowPoints(image, {1.0L, 2.0L, 3.0L, 5.0L}, points);

  const std::vector<std::string> calls = Describe(canvas.Calls());
  ASSERT_GT(calls.size(), 6u);
  EXPECT_EQ(calls[0], "R 0,0-447,311");
  EXPECT_EQ(canvas.Calls()[0].Brush.Color, clWhite);
  EXPECT_EQ(calls[1], "R 0,0-447,311");
  EXPECT_EQ(canvas.Calls()[1].Pen, (CanvasPen{clBlue, 1, TPenStyle::psSolid}));
  EXPECT_EQ(calls[2], "M 60,284");  // the y axis begins
  const std::vector<std::string> dots(calls.end() - 4, calls.end());
  EXPECT_EQ(dots, (std::vector<std::string>{"M 60,284", "L 60,284-60,284", "M 414,12",
                                            "L 414,12-414,12"}));
  EXPECT_EQ(canvas.Calls().back().Pen, (CanvasPen{clRed, 4, TPenStyle::psSolid}));
  const std::vector<CanvasCall> texts = CallsOf(canvas.Calls(), CanvasOp::TextOut);
  EXPECT_EQ(texts.back().Font.Color, clGreen);
  EXPECT_EQ(texts.front().Font.Height, 12);

  EXPECT_EQ(image.XMin, 1.0);
  EXPECT_EQ(image.YMax, 5.0);
  EXPECT_EQ(image.PenColor, clRed);
  EXPECT_EQ(image.PenWidth, 1);
  EXPECT_EQ(image.XYFontSize, 12);
  EXPECT_FALSE(image.GraphAxes);
}

// Error bars of plus and minus sigma in the points' red, one pixel wide, cut at the plot
// rectangle; none for a point without sigma.
TEST(DataDiagram, ErrorBarsSpanSigmaAndStopAtThePlotRectangle) {
  RecordingCanvas canvas(kDiagramImage1Width, kDiagramImage1Height);
  TDiagramImage image(canvas);
  const std::array<DataPoint, 3> points{{{5.0L, 0.5L}, {1.0L, 0.9L}, {8.0L, 0.2L}}};
  const std::vector<double> sigma = {0.25, 0.5, std::nan("")};
  ShowPoints(image, {0.0L, 10.0L, 0.0L, 1.0L}, points);
  const std::size_t before = canvas.Calls().size();
  PlotErrorBars(image, points, sigma);
  std::vector<std::string> bars;
  for (std::size_t i = before; i < canvas.Calls().size(); ++i) {
    const CanvasCall& call = canvas.Calls()[i];
    if (call.Op != CanvasOp::LineTo) continue;
    EXPECT_EQ(call.Pen, (CanvasPen{clRed, 1, TPenStyle::psSolid}));
    if (call.Y1 != call.Y2) bars.push_back(Describe(call));
  }
  // Plot rectangle 60..414 by 12..284: y = 0.25..0.75 at x = 5, and 0.4..1 (cut) at x = 1.
  EXPECT_EQ(bars, (std::vector<std::string>{"L 237,216-237,80", "L 95,175-95,12"}));
  EXPECT_EQ(image.PenColor, clRed);
  EXPECT_EQ(image.PenWidth, 1);
}

// A run nobody looks at draws on a canvas that paints nothing, yet keeps the pen it was left.
TEST(NullCanvas, PaintsNothingAndKeepsTheCanvasSettings) {
  NullCanvas canvas(kDiagramImage1Width, kDiagramImage1Height);
  TDiagramImage image(canvas);
  const std::array<DataPoint, 1> points{{{5.0L, 0.5L}}};
  ShowPoints(image, {0.0L, 10.0L, 0.0L, 1.0L}, points);
  EXPECT_EQ(canvas.Pen(), (CanvasPen{clRed, 4, TPenStyle::psSolid}));
  EXPECT_EQ(image.PlotRect(), (TRect{60, 12, 414, 284}));
  EXPECT_EQ(canvas.PenX(), 237);  // at the dot
  EXPECT_EQ(canvas.PenY(), 148);
}

}  // namespace
}  // namespace orvelle::diagram
