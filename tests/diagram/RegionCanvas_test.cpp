#include "diagram/RegionCanvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "DiagramFixture.h"
#include "diagram/RasterCanvas.h"

namespace orvelle::diagram {
namespace {

// A region paints into its rows of the target with its own settings, whatever the target's pen
// held before; a drawing in a region is the drawing on a canvas of its size, moved down.
TEST(RegionCanvasTest, PaintsItsOwnDrawingMovedDownInTheTarget) {
  const auto draw = [](Canvas& canvas) {
    canvas.SetPenColor(clRed);
    canvas.SetPenStyle(TPenStyle::psDot);
    canvas.SetBrushColor(clSilver);
    canvas.Rectangle(2, 3, 40, 20);
    canvas.MoveTo(5, 5);
    canvas.LineTo(35, 15);
    canvas.LineTo(5, 18);  // the dots run on from the first line
    canvas.SetFontHeight(10);
    canvas.TextOut(8, 6, "r");
  };
  RasterCanvas alone(60, 25);
  draw(alone);

  RasterCanvas target(60, 80);
  target.SetPenColor(clBlue);
  target.MoveTo(50, 50);  // a pen left elsewhere
  RegionCanvas region(target, 30, 25);
  EXPECT_EQ(region.Width(), 60);
  EXPECT_EQ(region.Height(), 25);
  draw(region);

  EXPECT_EQ(target.Image().copy(0, 30, 60, 25), alone.Image());
  // Above and below the region nothing is painted.
  QImage white(60, 30, QImage::Format_RGB32);
  white.fill(Qt::white);
  EXPECT_EQ(target.Image().copy(0, 0, 60, 30), white);
}

// The exact ends of a curve's segments move down with it, for a vector picture.
TEST(RegionCanvasTest, PassesExactEndsMovedDown) {
  RecordingCanvas target(60, 80);
  RegionCanvas region(target, 30, 25);
  region.MoveTo(1, 2);
  region.HintExactLine({1.25, 2.5, 7.75, 3.25});
  region.LineTo(8, 3);
  region.LineTo(9, 9);  // no hint: the next line has none
  const std::vector<CanvasCall> lines = CallsOf(target.Calls(), CanvasOp::LineTo);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(Describe(lines[0]), "L 1,32-8,33");
  ASSERT_TRUE(lines[0].Exact);
  EXPECT_EQ(*lines[0].Exact, (ExactLine{1.25, 32.5, 7.75, 33.25}));
  EXPECT_FALSE(lines[1].Exact);
}

// A curve drawn by GraphFunction gives each segment its unrounded ends.
TEST(GraphFunctionExactTest, HintsTheUnroundedEndsOfEachSegment) {
  RecordedDiagram d(0, 1, 0, 1);
  d.image.GraphFunction([](Real6 x) -> Real6 { return static_cast<long double>(x) / 3; });
  int hinted = 0;
  for (const CanvasCall& call : CallsOf(d.canvas.Calls(), CanvasOp::LineTo)) {
    if (!call.Exact) continue;
    ++hinted;
    EXPECT_EQ(call.X2, std::lround(call.Exact->X2));
    EXPECT_EQ(call.Y2, std::lround(call.Exact->Y2));
    // y = x / 3 maps to a straight line through the plot rectangle's corner.
    const TRect& r = d.image.PlotRect();
    const double expected =
        r.Bottom - (call.Exact->X2 - r.Left) / 3.0 * (r.Bottom - r.Top) / double(r.Right - r.Left);
    EXPECT_NEAR(call.Exact->Y2, expected, 1e-6);
  }
  EXPECT_GT(hinted, 300);
}

}  // namespace
}  // namespace orvelle::diagram
