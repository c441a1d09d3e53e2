/*
 * Checks how a diagram image maps world values to pixels and draws its axes, ticks, grid, labels
 * and names. Most tests build a recorded diagram from x and y extents, adjust its properties, call
 * GraphPlot without points, and compare the recorded calls as short texts: M for a move, L for a
 * line, R for a rectangle and T for a text. Later tests cover clearing and framing the image, and
 * the faults raised by equal extents, far pixels and values too large for Real6.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DiagramFixture.h"
#include "common/FloatFault.h"

namespace orvelle::diagram {
namespace {

// With no points to plot, GraphPlot leaves just the axes drawing in the recorded calls.
const std::vector<DataPoint> kNoPoints;

// In the three cases the left border is twice the margin unit, the top equals the font size, and
// the bottom is 296 less the font size: for 15 that gives 70, 15 and 281.
TEST(DiagramGeometry, PlotRectAndMarginForLabelFontSizes) {
  struct Case {
    int fontSize;
    std::int32_t marginUnit;
    TRect plotRect;
  } cases[] = {
      {12, 30, {60, 12, 414, 284}},
      {0, 0, {0, 0, 447, 296}},
      {15, 35, {70, 15, 408, 281}},
  };
  for (const Case& c : cases) {
    RecordedDiagram d(0, 10, 0, 1);
    d.image.XYFontSize = static_cast<std::uint8_t>(c.fontSize);
    d.image.PrepareDiagram();
    EXPECT_EQ(d.image.MarginUnit(), c.marginUnit) << "XYFontSize " << c.fontSize;
    EXPECT_EQ(d.image.PlotRect(), c.plotRect) << "XYFontSize " << c.fontSize;
  }
}

TEST(DiagramGeometry, MappingPutsTheExtentsOnTheBordersAndRoundsHalvesToEven) {
  // The plot is 284 - 12 = 272 rows high, and 272 / 1.0625 = 256. A power of two keeps the half
  // pixels below exact in binary, so they really test the rounding: 283.5 goes up to 284, but
  // 282.5 goes down to 282.
  RecordedDiagram d(0, 10, 0, 1.0625);  // 256 pixels per unit along y
  d.image.PrepareDiagram();
  EXPECT_EQ(d.image.XToPixel(0.0L), 60);
  EXPECT_EQ(d.image.XToPixel(10.0L), 414);
  EXPECT_EQ(d.image.YToPixel(0.0L), 284);
  EXPECT_EQ(d.image.YToPixel(1.0625L), 12);
  EXPECT_EQ(d.image.YToPixel(0.5L / 256), 284);   // 283.5
  EXPECT_EQ(d.image.YToPixel(1.5L / 256), 282);   // 282.5
  EXPECT_EQ(d.image.YToPixel(2.5L / 256), 282);   // 281.5
  EXPECT_EQ(d.image.YToPixel(-0.5L / 256), 284);  // 284.5
  EXPECT_EQ(d.image.YToPixel(-1.5L / 256), 286);  // 285.5
}

// The whole axes drawing of the point display for x 0..10 and y 0..1, in order: each grid
// line of level k + 1 comes before the tick label of level k.
TEST(DiagramAxes, DrawsAxesTicksGridLabelsAndNamesInOrder) {
  RecordedDiagram d(0, 10, 0, 1);
  d.image.GraphPlot(kNoPoints, 0);
  // The y ticks lie 272 / 5 = 54.4 rows apart, so 229.6 becomes 230 and 175.2 becomes 175. The x
  // ticks lie 354 / 5 = 70.8 columns apart, so 130.8 becomes 131. A y label starts 6 rows above
  // its tick, and the last tick of an axis is followed by no grid line.
  const std::vector<std::string> expected = {
      "M 60,284", "L 60,284-60,8",
      // y ticks at 0, 0.2, ..., 1.0 with the grid lines of 0.2 to 1.0
      "M 57,284", "L 57,284-63,284", "M 63,230", "L 63,230-439,230", "T 3,278 '           0'",
      "M 57,230", "L 57,230-63,230", "M 63,175", "L 63,175-439,175", "T 3,224 '      0.2000'",
      "M 57,175", "L 57,175-63,175", "M 63,121", "L 63,121-439,121", "T 3,169 '      0.4000'",
      "M 57,121", "L 57,121-63,121", "M 63,66", "L 63,66-439,66", "T 3,115 '      0.6000'",
      "M 57,66", "L 57,66-63,66", "M 63,12", "L 63,12-439,12", "T 3,60 '      0.8000'", "M 57,12",
      "L 57,12-63,12", "T 3,6 '      1.0000'",
      // x axis, ticks at 0, 2, ..., 10, labels 23 pixels left of the tick and 9 below the axis
      "M 60,284", "L 60,284-439,284", "M 60,281", "L 60,281-60,287", "M 131,287", "L 131,287-131,8",
      "T 37,293 '       0'", "M 131,281", "L 131,281-131,287", "M 202,287", "L 202,287-202,8",
      "T 108,293 '  2.0000'", "M 202,281", "L 202,281-202,287", "M 272,287", "L 272,287-272,8",
      "T 179,293 '  4.0000'", "M 272,281", "L 272,281-272,287", "M 343,287", "L 343,287-343,8",
      "T 249,293 '  6.0000'", "M 343,281", "L 343,281-343,287", "M 414,287", "L 414,287-414,8",
      "T 320,293 '  8.0000'", "M 414,281", "L 414,281-414,287", "T 391,293 ' 10.0000'",
      // names
      "T 65,12 'F'", "T 419,266 'x'"};
  EXPECT_EQ(Describe(d.canvas.Calls()), expected);
  // Drawing the axes clears the flag, and with the flag off PrepareDiagram draws nothing, so the
  // property must be set again to get the axes once more.
  EXPECT_FALSE(d.image.GraphAxes);
}

TEST(DiagramAxes, PensAndFontsOfAxesGridLabelsAndNames) {
  RecordedDiagram d(0, 10, 0, 1);
  d.image.GraphPlot(kNoPoints, 0);
  const CanvasPen axisPen{clBlack, 1, TPenStyle::psSolid};
  const CanvasPen gridPen{clSilver, 1, TPenStyle::psDot};
  for (const CanvasCall& line : CallsOf(d.canvas.Calls(), CanvasOp::LineTo)) {
    // Lines are told apart by where they end. One reaching column 439 is a grid line unless it is
    // the x axis on row 284; one reaching row 8 is a grid line unless it is the y axis at column
    // 60. Ticks end at neither and take the axis pen.
    const bool grid = line.X2 == 439 ? line.Y1 != 284 : line.Y2 == 8 && line.X1 != 60;
    EXPECT_EQ(line.Pen, grid ? gridPen : axisPen) << Describe(line);
    EXPECT_EQ(line.Brush.Color, clWhite) << Describe(line);
  }
  const auto texts = CallsOf(d.canvas.Calls(), CanvasOp::TextOut);
  // Six y labels, six x labels and then the two names, which is why index 12 starts the names.
  ASSERT_EQ(texts.size(), 14u);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const bool name = i >= 12;
    EXPECT_EQ(texts[i].Font.Name, "Times New Roman");
    EXPECT_EQ(texts[i].Font.Charset, 204);
    EXPECT_EQ(texts[i].Font.Height, name ? 15 : 12) << Describe(texts[i]);
    EXPECT_EQ(texts[i].Font.Color, name ? clGreen : clBlack) << Describe(texts[i]);
    EXPECT_EQ(texts[i].Brush.Color, clWhite) << Describe(texts[i]);
  }
  // The plot pen is left on the canvas afterwards.
  EXPECT_EQ(d.canvas.Pen(), (CanvasPen{clBlue, 0, TPenStyle::psSolid}));
}

// The ticks as data: y at 0, 0.2, ..., 1.0 and x at 0, 2, ..., 10, each with its pixel and its
// label as drawn (a y label padded by two spaces per character short of 10).
TEST(DiagramAxes, TicksCarryValuePixelAndLabel) {
  RecordedDiagram d(0, 10, 0, 1);
  // The tick pixels depend on the mapping, which PrepareDiagram sets up.
  d.image.PrepareDiagram();
  struct Case {
    AxisOrientation axis;
    int k;
    long double value;
    std::int32_t pixel;
    const char* label;
  } cases[] = {
      {AxisOrientation::Vertical, 0, 0, 284, "           0"},
      {AxisOrientation::Vertical, 1, 0.2L, 230, "      0.2000"},
      {AxisOrientation::Vertical, 3, 0.6L, 121, "      0.6000"},
      {AxisOrientation::Vertical, 5, 1, 12, "      1.0000"},
      {AxisOrientation::Horizontal, 0, 0, 60, "       0"},
      {AxisOrientation::Horizontal, 2, 4, 202, "  4.0000"},
      {AxisOrientation::Horizontal, 5, 10, 414, " 10.0000"},
  };
  for (const Case& c : cases) {
    const AxisTick tick = d.image.Tick(c.axis, c.k);
    // 0.2 and 0.6 have no exact binary form, so the value gets a tolerance while pixel and label
    // must match exactly.
    EXPECT_NEAR(static_cast<long double>(tick.Value), c.value, 1e-12L) << c.k;
    EXPECT_EQ(tick.Pixel, c.pixel) << c.k;
    EXPECT_EQ(tick.Label, c.label) << c.k;
  }
}

// Each value as the first tick of a y axis and of an x axis: the label text after its leading
// spaces, and how many spaces lead it as an x label and as a y label.
TEST(DiagramAxes, LabelTextsAndLeadingSpaces) {
  // The y label is the x label with two more spaces for each character it is short of 10.
  // "12.2500" has one space as an x label, 8 characters in all, so the y label gets 4 more and
  // leads with 5. The values also bracket the change of notation: 0.01 and 999 are written
  // plainly, 0.005 and 999.5 with an exponent.
  struct Case {
    double value;
    const char* text;
    std::size_t xSpaces;
    std::size_t ySpaces;
  } cases[] = {
      {0, "0", 7, 11},
      {0.2, "0.2000", 2, 6},
      {0.01, "0.0100", 2, 6},
      {12.25, "12.2500", 1, 5},
      {999, "999.0000", 0, 4},
      {-0.25, "-0.2500", 1, 5},
      {-999, "-999.0000", 0, 2},
      {0.005, "5.0E-0003", 1, 1},
      {999.5, "1.0E+0003", 1, 1},
      {1234.5, "1.2E+0003", 1, 1},
      {-20000, "-2.0E+0004", 0, 0},
  };
  for (const Case& c : cases) {
    RecordedDiagram d(c.value, c.value + 1, c.value, c.value + 1);
    // One interval gives two ticks per axis, so the texts are two y labels, two x labels and two
    // names; index 0 is the first y label and index 2 the first x label.
    d.image.XPoints = 1;
    d.image.YPoints = 1;
    d.image.GraphPlot(kNoPoints, 0);
    const auto texts = CallsOf(d.canvas.Calls(), CanvasOp::TextOut);
    ASSERT_EQ(texts.size(), 6u) << c.value;
    const std::string& yLabel = texts[0].Text;
    const std::string& xLabel = texts[2].Text;
    EXPECT_EQ(xLabel, std::string(c.xSpaces, ' ') + c.text) << c.value;
    EXPECT_EQ(yLabel, std::string(c.ySpaces, ' ') + c.text) << c.value;
  }
}

// Exact halves round away from zero in both forms.
TEST(DiagramAxes, LabelHalvesRoundAwayFromZero) {
  // 0.03125 is exact in binary and lies halfway between 0.0312 and 0.0313, so rounding to even
  // would give the other text. 0.015625 is below its halfway point and stays 0.0156, and 99950
  // carries over from 9.9 to 1.0 with the next exponent.
  struct Case {
    long double value;
    const char* text;
  } cases[] = {
      {0.03125L, "  0.0313"},  {-0.03125L, " -0.0313"},    {0.015625L, "  0.0156"},
      {1250.0L, " 1.3E+0003"}, {-1250.0L, "-1.3E+0003"},   {99950.0L, " 1.0E+0005"},
      {1240.0L, " 1.2E+0003"}, {0.0078125L, " 7.8E-0003"},
  };
  for (const Case& c : cases) EXPECT_EQ(TickLabelText(c.value), c.text) << c.value;
}

TEST(DiagramAxes, ZeroTickCountDrawsTheAxisLineAlone) {
  RecordedDiagram d(0, 10, 0, 1);
  d.image.XPoints = 0;
  d.image.GraphPlot(kNoPoints, 0);
  const auto& calls = d.canvas.Calls();
  const std::vector<std::string> all = Describe(calls);
  const std::vector<std::string> tail(all.end() - 4, all.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"M 60,284", "L 60,284-439,284", "T 65,12 'F'",
                                            "T 419,266 'x'"}));
  // The y axis keeps its six labels, and the two names are still drawn.
  EXPECT_EQ(CallsOf(calls, CanvasOp::TextOut).size(), 6u + 2u);

  RecordedDiagram noY(0, 10, 0, 1);
  noY.image.YPoints = 0;
  noY.image.GraphPlot(kNoPoints, 0);
  const std::vector<std::string> noYCalls = Describe(noY.canvas.Calls());
  const std::vector<std::string> head(noYCalls.begin(), noYCalls.begin() + 4);
  // The x axis follows the y axis line directly, with no tick or label between them.
  EXPECT_EQ(head, (std::vector<std::string>{"M 60,284", "L 60,284-60,8", "M 60,284",
                                            "L 60,284-439,284"}));
}

TEST(DiagramAxes, WithoutSetkaNoGridAndThePenStyleIsUntouched) {
  RecordedDiagram d(0, 10, 0, 1);
  d.image.Setka = false;
  // A style that the other tests never expect on the axes, so a pen style set during drawing would
  // show.
  d.canvas.SetPenStyle(TPenStyle::psDash);
  d.image.GraphPlot(kNoPoints, 0);
  const auto lines = CallsOf(d.canvas.Calls(), CanvasOp::LineTo);
  EXPECT_EQ(lines.size(), 2u + 6u + 6u);  // two axes and twelve ticks
  for (const CanvasCall& line : lines) EXPECT_EQ(line.Pen.Style, TPenStyle::psDash);
  EXPECT_EQ(d.canvas.Pen().Style, TPenStyle::psDash);
}

TEST(DiagramAxes, LabelFontSizeZeroPutsTheYLabelsAtColumnZero) {
  RecordedDiagram d(0, 10, 0, 1);
  d.image.XYFontSize = 0;
  d.image.GraphPlot(kNoPoints, 0);
  const auto texts = CallsOf(d.canvas.Calls(), CanvasOp::TextOut);
  ASSERT_EQ(texts.size(), 14u);
  // The y labels are drawn first, so indexes 0 to 5 belong to them.
  for (int k = 0; k <= 5; ++k) {
    EXPECT_EQ(texts[k].X1, 0) << texts[k].Text;
    EXPECT_EQ(texts[k].Font.Height, 0);
  }
  EXPECT_EQ(texts[6].X1, 0);    // the x label of 0 under its tick at column 0
  EXPECT_EQ(texts[6].Y1, 305);  // 9 below the axis at row 296
}

TEST(DiagramAxes, WithoutGraphAxesPrepareOnlyMapsAndSetsThePen) {
  RecordedDiagram d(0, 10, 0, 1);
  d.image.GraphAxes = false;
  d.image.PenWidth = 3;
  d.image.BrushColor = clMaroon;
  d.image.PrepareDiagram();
  // Nothing is drawn, but brush and pen are already set on the canvas and the plot rectangle is
  // known, ready for plotting.
  EXPECT_TRUE(d.canvas.Calls().empty());
  EXPECT_EQ(d.canvas.Brush().Color, clMaroon);
  EXPECT_EQ(d.canvas.Pen().Color, clBlue);
  EXPECT_EQ(d.canvas.Pen().Width, 3);
  EXPECT_EQ(d.image.PlotRect(), (TRect{60, 12, 414, 284}));
}

TEST(DiagramImage, ClearDiagramFillsWithTheBrushAndKeepsThePlotPen) {
  RecordedDiagram d(0, 10, 0, 1);
  d.image.PenColor = clRed;
  d.image.PenWidth = 4;
  d.image.GraphPlot(kNoPoints, 0);
  // Drops the axes calls, so that the fill is the only call left to compare.
  d.canvas.ClearCalls();
  d.image.ClearDiagram();
  ASSERT_EQ(Describe(d.canvas.Calls()), std::vector<std::string>{"R 0,0-447,311"});
  const CanvasCall& fill = d.canvas.Calls()[0];
  EXPECT_EQ(fill.Pen.Color, clWhite);
  EXPECT_EQ(fill.Brush, (CanvasBrush{clWhite, TBrushStyle::bsSolid}));
  // The fill itself used a white pen; the red pen of width 4 has to be back afterwards, or later
  // plotting would draw in white.
  EXPECT_EQ(d.canvas.Pen(), (CanvasPen{clRed, 4, TPenStyle::psSolid}));
}

TEST(DiagramImage, RamkaFramesTheImageAndKeepsItsPen) {
  RecordedDiagram d(0, 10, 0, 1);
  d.image.ClearDiagram();
  d.image.Ramka(clBlue, 2);
  const CanvasCall& frame = d.canvas.Calls().back();
  EXPECT_EQ(Describe(frame), "R 0,0-447,311");
  EXPECT_EQ(frame.Pen.Color, clBlue);
  EXPECT_EQ(frame.Brush.Color, clWhite);
  // Unlike ClearDiagram, the frame leaves its own pen on the canvas, so its width 2 stays in
  // force.
  EXPECT_EQ(d.canvas.Pen().Width, 2);
}

TEST(DiagramImage, FreshImageHasZeroPropertiesAndNoPicture) {
  RecordingCanvas canvas(447, 311);
  // Built directly, because the recorded diagram comes with properties already set, such as
  // GraphAxes.
  TDiagramImage image(canvas);
  EXPECT_EQ(image.BrushColor, clBlack);
  EXPECT_EQ(image.XPoints, 0);
  EXPECT_FALSE(image.GraphAxes);
  EXPECT_TRUE(image.XName.empty());
  EXPECT_FALSE(image.HasPicture());
  image.ClearDiagram();
  EXPECT_TRUE(image.HasPicture());
}

TEST(DiagramImage, NamesLongerThanAShortStringAreCut) {
  RecordedDiagram d(0, 10, 0, 1);
  d.image.YName = "ABCDEFGHIJKLMN";
  d.image.GraphPlot(kNoPoints, 0);
  // Index 12 is the y name, right after the twelve tick labels; its 14 letters are cut to the
  // first 10.
  EXPECT_EQ(CallsOf(d.canvas.Calls(), CanvasOp::TextOut)[12].Text, "ABCDEFGHIJ");
}

TEST(DiagramFaults, EqualExtentsDivideByZeroBeforeDrawing) {
  for (const bool equalX : {true, false}) {
    // Makes one axis at a time empty: x from 0 to 0 with y from 1 to 2, then x from 0 to 10 with y
    // from 1 to 1.
    RecordedDiagram d(0, equalX ? 0 : 10, 1, equalX ? 2 : 1);
    try {
      d.image.GraphPlot(kNoPoints, 0);
      ADD_FAILURE() << "no fault";
    } catch (const FloatFault& fault) {
      EXPECT_STREQ(fault.what(), "Floating point division by zero");
    }
    EXPECT_TRUE(d.canvas.Calls().empty());
    // The flag stays set because the fault came before the axes were drawn, so a later plot with
    // usable extents still draws them.
    EXPECT_TRUE(d.image.GraphAxes);
  }
}

TEST(DiagramFaults, PixelBeyond32BitsIsAnInvalidOperation) {
  RecordedDiagram d(0, 10, 0, 1);
  // 1e30 still fits Real6, so the fault comes from its pixel, about 35.4 times as large and far
  // outside 32 bits. The first point is good and lands at column 60, row 284 - 136 = 148.
  const std::vector<DataPoint> far{{0.0L, 0.5L}, {1e30L, 0.5L}};
  try {
    d.image.GraphPlot(far, 2);
    ADD_FAILURE() << "no fault";
  } catch (const FloatFault& fault) {
    EXPECT_STREQ(fault.what(), "Invalid floating point operation");
  }
  // The axes and the first dot stay.
  EXPECT_EQ(Describe(d.canvas.Calls().back()), "L 60,148-60,148");
}

TEST(DiagramFaults, WorldValueBeyondReal6Overflows) {
  // 1e300 fits a double but not Real6, so this ends in an overflow and not in the invalid
  // operation of the test above.
  RecordedDiagram d(1e300, 2e300, 0, 1);
  try {
    d.image.GraphPlot(kNoPoints, 0);
    ADD_FAILURE() << "no fault";
  } catch (const FloatFault& fault) {
    EXPECT_STREQ(fault.what(), "Floating point overflow");
  }
}

}  // namespace
}  // namespace orvelle::diagram
